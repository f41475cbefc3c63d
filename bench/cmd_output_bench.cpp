// A command's output on its way to the log: 100 MB fed in pieces of 4 KiB
// (as the privileged helper relays it) to the line assembler
// (tqSetup::OutputLines), each line logged at level 100 with its length
// through the program's address filter (io::redactAddressesIn) to an
// active destination that only counts. Three shapes of output: lines of
// 80 bytes, one line without an end, and progress lines of 80 bytes ended
// by "\r". For each, with the logging: wall and CPU time for the 100 MB;
// for the assembler alone (its lines dropped): CPU time, and beside it the
// difference, the log's share (its filter's above all), so that a slower
// log shows even where the assembler's time hides it; and for both, the
// most heap bytes live at once during the run beyond those before it
// (every allocation counted). The goals: each shape within twice the CPU
// time of the 80-byte lines (with the logging), and the assembler's memory
// within its bound plus a few pieces.
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/HeapCount.h"
#include "bench/InstallerOutput.h"
#include "libs/adminhelper/OutputLines.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"

using heapcount::liveBytes;
using heapcount::peakBytes;
using heapcount::resetPeak;

namespace {

const size_t kTotal = 100 * 1000 * 1000;
const size_t kPiece = 4096;

plat::LogSrc benchLog("CmdOutputBench");

// Takes every message and counts its bytes.
class CountingDest : public plat::LogDest {
public:
  CountingDest() : plat::LogDest("benchcount") {}
  void write(int, const char*, const char* text) override {
    messages++;
    bytes += strlen(text);
  }
  size_t messages = 0, bytes = 0;
};

// What the packages do with a line.
struct LogLines : tqSetup::OutputLines::Sink {
  void line(const char* bytes, size_t length) override { benchLog.logBytes(100, bytes, length); }
};

// Drops the lines: the assembler's own share.
struct DropLines : tqSetup::OutputLines::Sink {
  void line(const char*, size_t) override {}
};

double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Result {
  double wall = 0, cpu = 0;
  size_t peak = 0;
  size_t messages = 0;
};

Result run(const std::string& text, tqSetup::OutputLines::Sink& sink, CountingDest& dest) {
  tqSetup::OutputLines lines;
  size_t before = liveBytes.load();
  size_t messagesBefore = dest.messages;
  resetPeak();
  auto start = std::chrono::steady_clock::now();
  double cpuStart = cpuSeconds();
  for (size_t fed = 0; fed < kTotal; fed += kPiece) {
    size_t at = fed % text.size();
    size_t n = std::min(kPiece, std::min(kTotal - fed, text.size() - at));
    lines.add(text.data() + at, n, sink);
  }
  lines.finish(sink);
  Result r;
  r.cpu = cpuSeconds() - cpuStart;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak = peakBytes.load() - before;
  r.messages = dest.messages - messagesBefore;
  return r;
}

void printGoal(const char* what, double value, const char* relation, double bound, const char* unit) {
  bool held = relation[0] == '<' ? value <= bound : value >= bound;
  printf("  goal: %s %.3f%s %s %.2f%s: %s\n", what, value, unit, relation, bound, unit,
         held ? "met" : "NOT met");
}

}  // namespace

int main() {
  CountingDest dest;
  plat::setLogOverride("CmdOutputBench:benchcount:100");
  plat::initLogging();
  plat::setLogTextFilter(&io::redactAddressesIn);

  struct Shape {
    const char* name;
    char end;
  };
  const Shape shapes[] = {{"80-byte lines", '\n'}, {"one line, no end", 0}, {"\"\\r\" progress", '\r'}};
  printf("100 MB of a command's output in 4 KiB pieces, joined into lines and logged at level 100\n"
         "through the address filter (bound %zu KiB)\n",
         tqSetup::OutputLines::DefaultBound / 1024);
  printf("  %-18s %9s %9s %9s %10s %10s %15s %15s %14s\n", "shape", "wall ms", "cpu ms", "MB/s",
         "messages", "peak KiB", "alone: cpu ms", "log's cpu ms", "alone: peak KiB");
  Result results[3], alone[3];
  for (int i = 0; i < 3; i++) {
    std::string text = bench::installerOutputBlock(shapes[i].end);
    LogLines logLines;
    DropLines dropLines;
    results[i] = run(text, logLines, dest);
    alone[i] = run(text, dropLines, dest);
    const Result& r = results[i];
    printf("  %-18s %9.0f %9.0f %9.0f %10zu %10.1f %15.0f %15.0f %14.1f\n", shapes[i].name, r.wall * 1e3,
           r.cpu * 1e3, double(kTotal) / 1e6 / r.wall, r.messages, double(r.peak) / 1024,
           alone[i].cpu * 1e3, (r.cpu - alone[i].cpu) * 1e3, double(alone[i].peak) / 1024);
  }
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  printf("  (the process's peak RSS: %.1f MiB, the 1 MiB input blocks included)\n",
         double(usage.ru_maxrss) / 1024);
  for (int i = 1; i < 3; i++) {
    std::string what = std::string(shapes[i].name) + " time / 80-byte lines time";
    printGoal(what.c_str(), results[i].cpu / results[0].cpu, "<=", 2, "");
  }
  size_t bound = tqSetup::OutputLines::DefaultBound + 4 * kPiece;
  for (int i = 0; i < 3; i++) {
    std::string what = std::string(shapes[i].name) + ", the assembler's peak heap";
    printGoal(what.c_str(), double(alone[i].peak) / 1024, "<=", double(bound) / 1024, " KiB");
  }
  plat::setLogTextFilter(nullptr);
  return 0;
}
