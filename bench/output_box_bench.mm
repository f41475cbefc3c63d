// The installer output box: the time from a click on the error page's
// "Show install command output..." to the box shown, with the longest
// output the box is handed: what the install page keeps of 3 MB of 80-byte
// lines with an address now and then (OutputTail::BoxBound bytes after the
// line counting the rest), which the error page redacts and the box shows
// as ErrorPage::boxText gives it; on the headless back-end and on GNUstep,
// each in a child process of its own. Shown means the box's modal run serves the
// loop, and on GNUstep its window has been drawn whole. GNUstep needs a
// display: without DISPLAY the program runs itself again on an Xvfb of
// its own (testsupport/xvfb_run.sh). The argument is the clicks per
// back-end (5); the first and the median are printed. The goal: the box
// shown within 500 ms on each back-end, soon enough that the click feels
// answered, in both trees the bench is built in: the release tree
// (tools/bench.sh) and the debug tree with AddressSanitizer (tools/run.sh's,
// with -DTQ_BENCH=ON), where the wizard is tried out; the output and each
// goal line say which tree ran. Exits 1 when a back-end could not show the
// box at all.
#import <AppKit/NSWindow.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/InstallerOutput.h"
#include "bench/WizardResources.h"
#include "libs/tqSetup/ErrorPage.h"
#include "libs/tqSetup/OutputTail.h"
#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"
#include "tqcore/uilibs/uiapp/UiBackend.h"

namespace {

const double kGoalMs = 500;

// The tree this program was built in.
const char* builtTree() {
#if defined(__SANITIZE_ADDRESS__) && defined(NDEBUG)
  return "release tree with AddressSanitizer";
#elif defined(__SANITIZE_ADDRESS__)
  return "debug tree with AddressSanitizer";
#elif defined(NDEBUG)
  return "release tree";
#else
  return "debug tree";
#endif
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The longest output the install page hands the error page: the last
// OutputTail::BoxBound bytes of 3 MB of lines, after the line that counts
// the rest.
std::string longestKeptOutput() {
  const std::string block = bench::installerOutputBlock('\n');
  tqSetup::OutputTail tail;
  for (int i = 0; i < 3; i++) tail.add(block.data(), block.size());
  return tail.text();
}

// From the loop: clicks the button, notes when the box's modal run first
// serves the loop's timers (on GNUstep after drawing its window whole) and
// presses OK, clicks times; then ends the loop. The clicks come from a
// timer headless, and from AppKit's own delayed perform on GNUstep, where
// the timers are not served again inside a timer's callback.
class Clicker : public plat::Timer::Callback {
public:
  Clicker(tqSetup::SetupDlg& dlg, int clicks, bool gnustep)
      : dlg_(dlg), clicks_(clicks), gnustep_(gnustep) {}

  bool handleTimeout(plat::Timer* timer) override {
    if (timer == &shown_) {
      boxShown();
    } else {
      clickAll();
    }
    return false;
  }

  void clickAll() {
    tqSetup::ErrorPage* page = dlg_.errorPage();
    mui::MuElement* button = page->layout()->findByPath("cmdOutBtn");
    for (int i = 0; i < clicks_; i++) {
      shown_.start(0);
      start_ = Clock::now();
      // Returns once the box is closed.
      page->notify(button, mui::NotifyAction);
    }
    os::AppLoop::quit(0);
  }

  plat::Timer click_{this};

  std::vector<double> times;
  mui::Size boxSize;

private:
  void boxShown() {
    mui::MuMessageBox* box = dlg_.errorPage()->outputBox();
    if (!box || !box->getDialog()->isShown()) {
      shown_.start(0);
      return;
    }
    if (gnustep_) [static_cast<NSWindow*>(box->getDialog()->getNativeWindow()) display];
    times.push_back(msSince(start_));
    boxSize = box->getDialog()->getSize();
    box->getDialog()->findByPath("main.buttons.ok")->performCommand("click", nullptr);
  }

  tqSetup::SetupDlg& dlg_;
  const int clicks_;
  const bool gnustep_;
  Clock::time_point start_;
  plat::Timer shown_{this};
};

}  // namespace

@interface ClickOC : NSObject {
@public
  Clicker* cxx;
}
- (void)click;
@end

@implementation ClickOC
- (void)click {
  if (cxx) cxx->clickAll();
}
@end

namespace {

// One back-end's run, in a child process: its exit status.
int runBackend(uiapp::Backend kind, int clicks) {
  const char* name = uiapp::backendName(kind);
  if (kind == uiapp::BackendGnustep && !getenv("DISPLAY")) {
    printf("  %-9s no display\n", name);
    return 1;
  }
  bench::WizardResources resources;
  std::unique_ptr<mui::Backend> backend = uiapp::makeBackend(kind);
  std::unique_ptr<os::AppLoop> loop = backend->makeAppLoop();
  backend->installToolkit();
  const std::string output = longestKeptOutput();
  {
    tqSetup::SetupDlg dlg;
    dlg.installDone("The installer failed.", output);
    const size_t boxBytes = tqSetup::ErrorPage::boxText(dlg.errorPage()->commandOutput()).size();
    Clicker clicker(dlg, clicks, kind == uiapp::BackendGnustep);
    ClickOC* click = [[ClickOC alloc] init];
    if (kind == uiapp::BackendGnustep) {
      click->cxx = &clicker;
      [click performSelector:@selector(click) withObject:nil afterDelay:0];
    } else {
      clicker.click_.start(0);
    }
    loop->run();
    click->cxx = nullptr;
    [click release];
    std::vector<double> sorted = clicker.times;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
      printf("  %-9s the box never showed\n", name);
      return 1;
    }
    const double median = sorted[sorted.size() / 2];
    printf("  %-9s %9.1f %10.1f %7zu %9.1f %8.1f %6dx%d\n", name, clicker.times[0], median,
           clicker.times.size(), double(output.size()) / 1024, double(boxBytes) / 1024,
           clicker.boxSize.width, clicker.boxSize.height);
    printf("  goal: %s in the %s, box shown (median) %.1fms <= %.0fms: %s\n", name, builtTree(),
           median, kGoalMs, median <= kGoalMs ? "met" : "NOT met");
  }
  fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // GNUstep on a display of its own when there is none.
  if (!getenv("DISPLAY") && !getenv("TQ_XVFB_RUN")) {
    std::vector<char*> args;
    std::string script = TQ_SOURCE_DIR "/testsupport/xvfb_run.sh";
    args.push_back(&script[0]);
    for (int i = 0; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(script.c_str(), args.data());
    perror("xvfb_run.sh");
  }
  const int clicks = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  os::AppInfo::set("ploxaconnectsetup", "Tessaly", "outputboxbench", nullptr, nullptr);
  printf("The installer output box with the longest output it is handed, from the click to\n"
         "the box shown, %d clicks per back-end: the page keeps the last %zu KiB of 3 MB,\n"
         "the box shows its text (ErrorPage::boxText of it redacted).\nBuilt in the %s.\n",
         clicks, tqSetup::OutputTail::BoxBound / 1024, builtTree());
  printf("  %-9s %9s %10s %7s %9s %8s %8s\n", "back-end", "first ms", "median ms", "clicks",
         "kept KiB", "box KiB", "box size");
  fflush(stdout);
  int failed = 0;
  for (uiapp::Backend kind : {uiapp::BackendHeadless, uiapp::BackendGnustep}) {
    pid_t child = fork();
    if (child == 0) _exit(runBackend(kind, clicks));
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      failed++;
  }
  return failed ? 1 : 0;
}
