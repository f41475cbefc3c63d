#include "tqcore/uilibs/uiapp/UiBackend.h"

#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSWindow.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/headless/UiApp.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/muimisc/mac/ProgressBarMac.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/MsgBox.h"
#include "tqcore/uilibs/ui/mac/Screens.h"
#include "tqcore/uilibs/uiapp/DisplayOpens.h"
#include "tqcore/uilibs/uiapp/UiappTranslations.h"

namespace uiapp {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("UiBackend");
  return src;
}
plat::LogSrc& registeredLogSrc = logSrc();

[[maybe_unused]] const intptr_t registered = registerTranslations(0);

bool chosen = false;
Backend chosenBackend = BackendHeadless;
std::string chosenReason;
// Whether "TQ_UI" made the choice, and the DISPLAY it was made with.
bool chosenByTqUi = false;
std::string chosenDisplay;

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
  const char* tqUi = getenv("TQ_UI");
  const char* display = getenv("DISPLAY");
  chosenBackend = decideBackend(tqUi, display, &chosenReason);
  chosenByTqUi = tqUi && *tqUi;
  chosenDisplay = display ? display : "";
  chosen = true;
  if (log) logBackendChoice();
  return chosenBackend;
}

void logBackendChoice() {
  if (!chosen) return;
  logSrc().info("User interface: %s", backendChoiceText().c_str());
}

std::string backendChoiceText() {
  if (!chosen) return "";
  return std::string(backendName(chosenBackend)) + " (" + chosenReason + ")";
}

std::string noWindowText() {
  if (!chosen || chosenBackend != BackendHeadless || chosenByTqUi) return "";
  std::string why;
  if (chosenDisplay.empty()) {
    why = LOC_TR("uiapp_no_window_display_unset");
  } else {
    loc::FormatArgs args;
    args.addText(chosenDisplay.c_str());
    why = loc::formatArgs(LOC_TR_RAW("uiapp_no_window_display_closed_fmt"), args).str();
  }
  return why + "\n" + LOC_TR("uiapp_no_window_advice");
}

const char* backendName(Backend b) {
  return b == BackendGnustep ? "gnustep" : "headless";
}

namespace {

class GnustepUrlHandler : public mui::Backend::Scope, public ui::AppDelegateUrlHandler {
public:
  explicit GnustepUrlHandler(std::function<void()> onLaunched)
      : onLaunched_(std::move(onLaunched)) {
    ui::setAppDelegate(this);
  }
  // ui::AppDelegate's destructor clears the registration.
  void applicationDidFinishLaunching() override {
    ui::AppDelegateUrlHandler::applicationDidFinishLaunching();
    if (onLaunched_) onLaunched_();
  }

private:
  std::function<void()> onLaunched_;
};

class GnustepBackend : public mui::Backend {
public:
  const char* name() const override { return "gnustep"; }

  std::unique_ptr<os::AppLoop> makeAppLoop() override {
    return std::unique_ptr<os::AppLoop>(new ui::AppLoop);
  }

  void installToolkit() override {
    static mui::MuiMac toolkit;
    mui::Mui::setInstance(&toolkit);
    mui::installMacCreators();
    muimisc::installProgressBarMacCreator();
  }

  std::unique_ptr<Scope> handleUrls(std::function<void()> onLaunched) override {
    return std::unique_ptr<Scope>(new GnustepUrlHandler(std::move(onLaunched)));
  }

  void errorBox(const char* text) override {
    // Without the shared application no box can show; the headless one
    // still tells.
    if (!NSApp) {
      headless_.errorBox(text);
      return;
    }
    fprintf(stderr, "%s\n", text ? text : "");
    fflush(stderr);
    // Its callers (tqSetup::showErrorBox, the last-resort box) redact.
    ui::showRedactedErrorMsgBox(text);
  }

  // Only a box on the shared application waits.
  bool errorBoxWaits() const override { return NSApp != nil; }

  void closeErrorBox() override {
    if (NSApp) ui::stopModalRunOf([NSApp modalWindow]);
  }

  void raise(mui::MuDialog& dialog) override {
    if (NSWindow* window = static_cast<NSWindow*>(dialog.getNativeWindow()))
      ui::bringWindowToFront(window);
  }

private:
  mui::HeadlessBackend headless_;
};

}  // namespace

std::unique_ptr<mui::Backend> makeBackend(Backend backend) {
  if (backend == BackendGnustep) return std::unique_ptr<mui::Backend>(new GnustepBackend);
  return std::unique_ptr<mui::Backend>(new mui::HeadlessBackend);
}

}  // namespace uiapp
