// The installers' output on its way to the error page: 100 MB fed in
// pieces of 4 KiB, as the privileged helper relays it, both to the line
// assembler (tqSetup::OutputLines, each line logged at level 100 through
// the program's address filter to a destination that only counts) and to
// the install page (tqSetup::InstallPage::installOutput) of a headless
// wizard; then "cancel" shows the error page with the output the page
// kept. Two shapes: lines of 80 bytes, and one line without an end. For
// each: the feeding's wall time; the time the error page took to show,
// which is mostly its redaction of the output, and that redaction alone,
// the page's one pass over the raw output it is handed; the size of the
// output its box is handed (the page's bound, OutputTail::BoxBound, after
// the line counting the rest, redacted); and the most heap bytes live at
// once during the run beyond those before it, every allocation counted
// (HeapCount.h). The goals: the peak within the page's bound plus 4 MiB,
// the error page shown within 250 ms.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/HeapCount.h"
#include "bench/InstallerOutput.h"
#include "bench/WizardResources.h"
#include "libs/adminhelper/OutputLines.h"
#include "libs/tqSetup/ErrorPage.h"
#include "libs/tqSetup/InstallPage.h"
#include "libs/tqSetup/OutputTail.h"
#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace {

const size_t kTotal = 100 * 1000 * 1000;
const size_t kPiece = 4096;

plat::LogSrc benchLog("InstallOutputBench");

// Takes every message and counts it.
class CountingDest : public plat::LogDest {
public:
  CountingDest() : plat::LogDest("benchcount") {}
  void write(int, const char*, const char*) override { messages++; }
  size_t messages = 0;
};

// What the packages do with a relayed line.
struct LogLines : tqSetup::OutputLines::Sink {
  void line(const char* bytes, size_t length) override { benchLog.logBytes(100, bytes, length); }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Result {
  double feed = 0, show = 0, redact = 0;
  size_t shown = 0, wizard = 0, feedPeak = 0, peak = 0;
};

Result run(const std::string& text) {
  Result r;
  size_t before = heapcount::liveBytes.load();
  heapcount::resetPeak();
  {
    tqSetup::SetupDlg dlg;
    // The page as the wizard makes it, fed as the packages feed it.
    std::unique_ptr<tqSetup::InstallPage> page(new tqSetup::InstallPage(&dlg));
    tqSetup::OutputLines lines;
    LogLines sink;
    r.wizard = heapcount::liveBytes.load() - before;
    auto start = std::chrono::steady_clock::now();
    for (size_t fed = 0; fed < kTotal; fed += kPiece) {
      size_t at = fed % text.size();
      size_t n = std::min(kPiece, std::min(kTotal - fed, text.size() - at));
      lines.add(text.data() + at, n, sink);
      page->installOutput(nullptr, n, text.data() + at);
    }
    lines.finish(sink);
    r.feed = secondsSince(start);
    r.feedPeak = heapcount::peakBytes.load() - before;

    start = std::chrono::steady_clock::now();
    page->notify(page->layout()->findByPath("cancel"), mui::NotifyAction);
    r.show = secondsSince(start);
    r.peak = heapcount::peakBytes.load() - before;
    r.shown = dlg.errorPage()->commandOutput().size();
    page->retire();
    page.reset();
  }
  // The redaction alone, over what the install page hands the error page:
  // the raw output the page's tail keeps, made again as the page made it.
  tqSetup::OutputTail tail;
  for (size_t fed = 0; fed < kTotal; fed += kPiece) {
    size_t at = fed % text.size();
    tail.add(text.data() + at, std::min(kPiece, std::min(kTotal - fed, text.size() - at)));
  }
  const std::string raw = tail.text();
  auto start = std::chrono::steady_clock::now();
  std::string redacted = io::redactAddressesIn(raw);
  r.redact = secondsSince(start);
  if (redacted.size() != r.shown) throw std::runtime_error("the redaction differs from the page's");
  return r;
}

void printGoal(const char* what, double value, const char* relation, double bound, const char* unit) {
  bool held = relation[0] == '<' ? value <= bound : value >= bound;
  printf("  goal: %s %.3f%s %s %.2f%s: %s\n", what, value, unit, relation, bound, unit,
         held ? "met" : "NOT met");
}

}  // namespace

int main() {
  os::AppInfo::set("ploxaconnectsetup", "Tessaly", "installoutputbench", nullptr, nullptr);
  bench::WizardResources resources;
  mui::MuiHeadless toolkit;
  mui::Mui::setInstance(&toolkit);
  mui::installHeadlessCreators();
  CountingDest dest;
  plat::setLogOverride("InstallOutputBench:benchcount:100");
  plat::initLogging();
  plat::setLogTextFilter(&io::redactAddressesIn);

  struct Shape {
    const char* name;
    char end;
  };
  const Shape shapes[] = {{"80-byte lines", '\n'}, {"one line, no end", 0}};
  const double bound = double(tqSetup::OutputTail::BoxBound);
  printf("100 MB of installer output in 4 KiB pieces, through the relay (logged at level 100\n"
         "through the address filter) and the install page (bound %.0f KiB), then the error page\n",
         bound / 1024);
  printf("  %-18s %8s %9s %9s %10s %11s %13s %10s\n", "shape", "feed ms", "page ms", "redact ms",
         "shown KiB", "wizard KiB", "fed: peak KiB", "peak KiB");
  Result results[2];
  for (int i = 0; i < 2; i++) {
    std::string text = bench::installerOutputBlock(shapes[i].end);
    Result& r = results[i] = run(text);
    printf("  %-18s %8.0f %9.1f %9.1f %10.1f %11.1f %13.1f %10.1f\n", shapes[i].name, r.feed * 1e3,
           r.show * 1e3, r.redact * 1e3, double(r.shown) / 1024, double(r.wizard) / 1024,
           double(r.feedPeak) / 1024, double(r.peak) / 1024);
  }
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  printf("  (the process's peak RSS: %.1f MiB, the 1 MiB input blocks included)\n",
         double(usage.ru_maxrss) / 1024);
  for (int i = 0; i < 2; i++) {
    std::string what = std::string(shapes[i].name) + ", peak heap";
    printGoal(what.c_str(), double(results[i].peak) / 1024, "<=", (bound + 4 * 1048576) / 1024,
              " KiB");
    what = std::string(shapes[i].name) + ", error page shown";
    printGoal(what.c_str(), results[i].show * 1e3, "<=", 250, " ms");
  }
  plat::setLogTextFilter(nullptr);
  return 0;
}
