#include "tqcore/uilibs/mui/headless/UiApp.h"

#include <cstdio>

#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"

namespace ui {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("UiApp");
  return src;
}
plat::LogSrc& registeredLogSrc = logSrc();

AppDelegate* appDelegate = nullptr;

// The run-loop implementation that reports the end of launching first.
class AppLoopImplHeadless : public os::AppLoopImpl {
public:
  int run() override {
    if (appDelegate) appDelegate->applicationDidFinishLaunching();
    return os::AppLoopImpl::run();
  }
};

}  // namespace

void AppDelegateUrlHandler::openUrl(const char* url) {
  // Nothing delivers these here; a stray one is only noted, never logged
  // whole (its query may carry a ticket).
  (void)url;
  logSrc().debug("Ignoring an open-URL event");
}

void setAppDelegate(AppDelegate* delegate) {
  appDelegate = delegate;
}

AppDelegate* getAppDelegate() {
  return appDelegate;
}

AppLoop::AppLoop() : os::AppLoop(true) {
  impl.reset(new AppLoopImplHeadless);
}

void errorMsgBox(const char* text) {
  if (!text) text = "";
  fprintf(stderr, "%s\n", text);
  fflush(stderr);
  logSrc().error("%s", text);
}

void bringWindowToFront(mui::NativeWindow window) {
  if (!window) return;
  static_cast<mui::MuDialogHeadless*>(window)->countRaise();
}

}  // namespace ui
