/*
 * Connects the headless back-end to the application loop and to the toolkit. A process-wide
 * delegate pointer is set and cleared by LaunchScope, which handleUrls returns, and is read by the
 * loop's run just before the run loop starts, so the launch callback fires once per run.
 * installToolkit points the Mui singleton at one static MuiHeadless and installs the headless
 * creators. errorBox writes to standard error and to the "UiApp" log source, and raise only adds
 * to the count of a headless dialog.
 */
#include "tqcore/uilibs/mui/headless/UiApp.h"

#include <cstdio>
#include <utility>

#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace mui {

namespace {

// A function-local static, so the source exists on first use even while other globals are still
// being initialised.
plat::LogSrc& logSrc() {
  static plat::LogSrc src("UiApp");
  return src;
}
// Calls logSrc() during static initialisation so the "UiApp" source exists before anything logs; a
// log capture on "UiApp" can then find it.
plat::LogSrc& registeredLogSrc = logSrc();

// Not owned; null means no one is told that launching finished.
AppDelegateHeadless* appDelegate = nullptr;

// The run-loop implementation that reports the end of launching first.
class AppLoopImplHeadless : public os::AppLoopImpl {
public:
  // The delegate is told before the base run starts, so a callback that calls
  // os::AppLoop::quit(code) makes this run return that code, as the UiApp test does with 7 and 3.
  int run() override {
    if (appDelegate) appDelegate->applicationDidFinishLaunching();
    return os::AppLoopImpl::run();
  }
};

}  // namespace

void setAppDelegateHeadless(AppDelegateHeadless* delegate) {
  appDelegate = delegate;
}

AppDelegateHeadless* getAppDelegateHeadless() {
  return appDelegate;
}

AppLoopHeadless::AppLoopHeadless() : os::AppLoop(true) {
  impl.reset(new AppLoopImplHeadless);
}

namespace {

// The delegate while a HeadlessBackend's handleUrls answer lives.
class LaunchScope : public Backend::Scope, public AppDelegateHeadless {
public:
  // Becomes the process's delegate at once. A second scope built while this one lives replaces it.
  explicit LaunchScope(std::function<void()> onLaunched) : onLaunched_(std::move(onLaunched)) {
    setAppDelegateHeadless(this);
  }
  ~LaunchScope() override {
    // Clears the delegate only if it is still this scope, so destroying an older scope never
    // unsets a newer one.
    if (getAppDelegateHeadless() == this) setAppDelegateHeadless(nullptr);
  }
  void applicationDidFinishLaunching() override {
    if (onLaunched_) onLaunched_();
  }

private:
  std::function<void()> onLaunched_;
};

}  // namespace

std::unique_ptr<os::AppLoop> HeadlessBackend::makeAppLoop() {
  return std::unique_ptr<os::AppLoop>(new AppLoopHeadless);
}

void HeadlessBackend::installToolkit() {
  // One toolkit for the whole process. Calling this again re-points the singleton at the same
  // object and reinstalls the creators.
  static MuiHeadless toolkit;
  Mui::setInstance(&toolkit);
  installHeadlessCreators();
}

std::unique_ptr<Backend::Scope> HeadlessBackend::handleUrls(std::function<void()> onLaunched) {
  return std::unique_ptr<Scope>(new LaunchScope(std::move(onLaunched)));
}

void HeadlessBackend::errorBox(const char* text) {
  // A null text prints an empty line instead of passing null to "%s".
  if (!text) text = "";
  fprintf(stderr, "%s\n", text);
  // Flushed so the text reaches standard error even if the process ends right after the box.
  fflush(stderr);
  logSrc().error("%s", text);
}

void HeadlessBackend::raise(MuDialog& dialog) {
  // Every dialog the headless creators make is a MuDialogHeadless.
  if (MuDialogHeadless* headless = dynamic_cast<MuDialogHeadless*>(&dialog)) headless->countRaise();
}

}  // namespace mui
