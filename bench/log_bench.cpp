// The cost of logging one long message: a text of 4, 16, 64 and 256 KiB
// (words with two addresses that carry a user, a password and a ticket:
// one early in the text, one near its end) written with info("%s"), which
// cuts it to 4095 bytes, to a destination that keeps nothing. Once with the
// program's address filter installed (io::redactAddressesIn, as product
// installs it) and once without any filter (the bare log path).
// goal: at every size, the filtered message within 1.5x of the bare one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

const int kSizesKiB[] = {4, 16, 64, 256};

plat::LogSrc benchLog("LogBench");

// Takes every message and keeps none: the cost measured is the source's.
class NullDest : public plat::LogDest {
public:
  NullDest() : plat::LogDest("benchnull") {}
  void write(int, const char*, const char* text) override { benchmark::DoNotOptimize(text); }
  bool isActive() override { return true; }
};

// size bytes of lower-case words with an address after the first 1000
// bytes and another 1000 bytes before the end.
std::string messageOf(size_t size) {
  const std::string address = "https://user-7c1d:pw-3e9a0b5f@files.example.com/get?ticket=T-81f2";
  std::mt19937 rng(7);
  std::string text;
  bool early = false, late = false;
  while (text.size() < size) {
    if (!early && text.size() >= 1000) {
      text += address + " ";
      early = true;
    } else if (!late && text.size() + 1000 + address.size() >= size) {
      text += address + " ";
      late = true;
    }
    int length = 2 + int(rng() % 9);
    for (int i = 0; i < length; ++i) text += char('a' + rng() % 26);
    text += ' ';
  }
  text.resize(size);
  return text;
}

void logMessages(benchmark::State& state, plat::LogTextFilter filter) {
  const std::string text = messageOf(size_t(state.range(0)) * 1024);
  NullDest dest;
  plat::setLogOverride("LogBench:benchnull:100");
  plat::initLogging();
  plat::setLogTextFilter(filter);
  for (auto _ : state) benchLog.info("%s", text.c_str());
  plat::setLogTextFilter(nullptr);
  plat::setLogOverride(nullptr);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_LogPath(benchmark::State& state) { logMessages(state, nullptr); }
void BM_LogFiltered(benchmark::State& state) { logMessages(state, &io::redactAddressesIn); }

void sizes(benchmark::internal::Benchmark* b) {
  for (int kib : kSizesKiB) b->Arg(kib);
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_LogPath)->Apply(sizes);
BENCHMARK(BM_LogFiltered)->Apply(sizes);

// Prints as the console does (in colour on a terminal) and keeps each
// run's time per iteration.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
  KeepingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (int kib : kSizesKiB) {
    std::string size = "/" + std::to_string(kib);
    auto bare = reporter.times.find("BM_LogPath" + size);
    auto filtered = reporter.times.find("BM_LogFiltered" + size);
    if (bare == reporter.times.end() || filtered == reporter.times.end()) continue;
    double ratio = filtered->second / bare->second;
    printf("  goal: filtered / bare log path, %d KiB message %.2fx <= 1.50x: %s\n", kib, ratio,
           ratio <= 1.5 ? "met" : "NOT met");
  }
  return 0;
}
