// The application layer of the headless back-end: the application loop
// with its delegate, and the back-end object (mui::HeadlessBackend) with the
// error box of a process without a display and the raising of a window.
// Programs get it from uiapp (UiBackend.h), which picks this back-end or
// the Cocoa one at start-up; tests may build one themselves.
//
// There are no open-URL events on this platform: the browser's redirect
// reaches the wizard through "-uri" (see libs/tqSetup/UriHandler.h).
#pragma once

#include "tqcore/base/os/AppLoop.h"
#include "tqcore/uilibs/mui/Backend.h"

namespace mui {

// The application's events. Main thread only.
class AppDelegateHeadless {
public:
  virtual ~AppDelegateHeadless() {}
  // Launching has finished: called once as the loop's run starts.
  virtual void applicationDidFinishLaunching() {}
};

// The process's delegate (not owned); null clears it.
void setAppDelegateHeadless(AppDelegateHeadless* delegate);
AppDelegateHeadless* getAppDelegateHeadless();

// The application loop: os::AppLoop on the main thread's run loop. Its run
// tells the delegate that launching has finished, then runs until a quit.
// A quit during a modal run ends every modal run, then the loop. A loop
// built after an earlier one was destroyed starts clean.
class AppLoopHeadless : public os::AppLoop {
public:
  AppLoopHeadless();
};

// The headless back-end: AppLoopHeadless, mui::MuiHeadless with every
// headless creator, AppDelegateHeadless for the end of launching (no
// open-URL events arrive here), an error box on standard error and in the
// log (source "UiApp", error level), and a raise that the dialog counts,
// shown in its dump value ("raised N").
class HeadlessBackend : public Backend {
public:
  const char* name() const override { return "headless"; }
  std::unique_ptr<os::AppLoop> makeAppLoop() override;
  void installToolkit() override;
  std::unique_ptr<Scope> handleUrls(std::function<void()> onLaunched) override;
  void errorBox(const char* text) override;
  // The headless box does not wait: nothing to close.
  bool errorBoxWaits() const override { return false; }
  void closeErrorBox() override {}
  void raise(MuDialog& dialog) override;
};

}  // namespace mui
