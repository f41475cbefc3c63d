#include "tqcore/uilibs/mui/headless/UiApp.h"

#include <cstdio>

#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"

namespace mui {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("UiApp");
  return src;
}
plat::LogSrc& registeredLogSrc = logSrc();

AppDelegateHeadless* appDelegate = nullptr;

// The run-loop implementation that reports the end of launching first.
class AppLoopImplHeadless : public os::AppLoopImpl {
public:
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

void errorMsgBoxHeadless(const char* text) {
  if (!text) text = "";
  fprintf(stderr, "%s\n", text);
  fflush(stderr);
  logSrc().error("%s", text);
}

void bringWindowToFrontHeadless(NativeWindow window) {
  if (!window) return;
  static_cast<MuDialogHeadless*>(window)->countRaise();
}

}  // namespace mui
