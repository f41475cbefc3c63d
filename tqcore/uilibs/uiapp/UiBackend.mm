#include "tqcore/uilibs/uiapp/UiBackend.h"

#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSWindow.h>

#include <cstdlib>
#include <cstring>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/libs/muimisc/mac/ProgressBarMac.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"
#include "tqcore/uilibs/mui/headless/UiApp.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/MsgBox.h"
#include "tqcore/uilibs/ui/mac/Screens.h"
#include "tqcore/uilibs/uiapp/DisplayOpens.h"

namespace uiapp {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("UiBackend");
  return src;
}
plat::LogSrc& registeredLogSrc = logSrc();

bool chosen = false;
Backend chosenBackend = BackendHeadless;
std::string chosenReason;

}  // namespace

Backend decideBackend(const char* tqUi, const char* display, std::string* reason) {
  bool hasDisplay = display && *display;
  std::string name = hasDisplay ? display : "";
  if (tqUi && *tqUi) {
    if (strcmp(tqUi, "headless") == 0) {
      *reason = "TQ_UI asks for it";
      return BackendHeadless;
    }
    if (strcmp(tqUi, "gnustep") != 0)
      throw plat::Exception("TQ_UI must be \"headless\" or \"gnustep\"");
    if (!hasDisplay) throw plat::Exception("TQ_UI asks for gnustep, but DISPLAY is not set");
    if (!displayOpens(display))
      throw plat::Exception(("TQ_UI asks for gnustep, but display " + name + " does not open")
                                .c_str());
    *reason = "TQ_UI asks for it, display " + name;
    return BackendGnustep;
  }
  if (!hasDisplay) {
    *reason = "DISPLAY is not set";
    return BackendHeadless;
  }
  if (!displayOpens(display)) {
    *reason = "display " + name + " does not open";
    return BackendHeadless;
  }
  *reason = "display " + name + " opens";
  return BackendGnustep;
}

Backend chooseBackend(bool log) {
  if (chosen) return chosenBackend;
  chosenBackend = decideBackend(getenv("TQ_UI"), getenv("DISPLAY"), &chosenReason);
  chosen = true;
  if (log) logBackendChoice();
  return chosenBackend;
}

void logBackendChoice() {
  if (!chosen) return;
  logSrc().info("User interface: %s (%s)", backendName(chosenBackend), chosenReason.c_str());
}

Backend backend() {
  return chosenBackend;
}

const char* backendName(Backend b) {
  return b == BackendGnustep ? "gnustep" : "headless";
}

std::unique_ptr<os::AppLoop> makeAppLoop() {
  if (chosenBackend == BackendGnustep) return std::unique_ptr<os::AppLoop>(new ui::AppLoop);
  return std::unique_ptr<os::AppLoop>(new mui::AppLoopHeadless);
}

void installToolkit() {
  if (chosenBackend == BackendGnustep) {
    static mui::MuiMac toolkit;
    mui::Mui::setInstance(&toolkit);
    mui::installMacCreators();
    muimisc::installProgressBarMacCreator();
    return;
  }
  static mui::MuiHeadless toolkit;
  mui::Mui::setInstance(&toolkit);
  mui::installHeadlessCreators();
}

namespace {

class MacUrlHandler : public ui::AppDelegateUrlHandler {
public:
  explicit MacUrlHandler(std::function<void()> onLaunched) : onLaunched_(std::move(onLaunched)) {}
  void applicationDidFinishLaunching() override {
    ui::AppDelegateUrlHandler::applicationDidFinishLaunching();
    if (onLaunched_) onLaunched_();
  }

private:
  std::function<void()> onLaunched_;
};

// Headless, no open-URL events arrive; only the end of launching matters.
class HeadlessUrlHandler : public mui::AppDelegateHeadless {
public:
  explicit HeadlessUrlHandler(std::function<void()> onLaunched)
      : onLaunched_(std::move(onLaunched)) {}
  void applicationDidFinishLaunching() override {
    if (onLaunched_) onLaunched_();
  }

private:
  std::function<void()> onLaunched_;
};

}  // namespace

struct UrlHandlerScope::Impl {
  std::unique_ptr<MacUrlHandler> mac;
  std::unique_ptr<HeadlessUrlHandler> headless;
};

UrlHandlerScope::UrlHandlerScope(std::function<void()> onLaunched) : impl_(new Impl) {
  if (chosenBackend == BackendGnustep) {
    impl_->mac.reset(new MacUrlHandler(std::move(onLaunched)));
    ui::setAppDelegate(impl_->mac.get());
  } else {
    impl_->headless.reset(new HeadlessUrlHandler(std::move(onLaunched)));
    mui::setAppDelegateHeadless(impl_->headless.get());
  }
}

UrlHandlerScope::~UrlHandlerScope() {
  if (impl_->mac) ui::setAppDelegate(nullptr);
  if (impl_->headless) mui::setAppDelegateHeadless(nullptr);
}

void errorMsgBox(const char* text) {
  if (chosenBackend == BackendGnustep && NSApp) {
    ui::errorMsgBox(text);
    return;
  }
  mui::errorMsgBoxHeadless(text);
}

void closeErrorBox() {
  if (chosenBackend != BackendGnustep || !NSApp) return;
  ui::stopModalRunOf([NSApp modalWindow]);
}

void bringWindowToFront(mui::NativeWindow window) {
  if (!window) return;
  if (chosenBackend == BackendGnustep)
    ui::bringWindowToFront(static_cast<NSWindow*>(window));
  else
    mui::bringWindowToFrontHeadless(window);
}

}  // namespace uiapp
