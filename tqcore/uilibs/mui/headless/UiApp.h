// The application layer of the headless back-end: the application loop
// with its delegate, the error box of a process without a display and the
// raising of a window. Programs reach it through uiapp (UiBackend.h), which
// picks this back-end or the Cocoa one at start-up.
//
// There are no open-URL events on this platform: the browser's redirect
// reaches the wizard through "-uri" (see libs/tqSetup/UriHandler.h).
#pragma once

#include "tqcore/base/os/AppLoop.h"
#include "tqcore/uilibs/mui/MuFactory.h"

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

// Shows text as an error: without a display, on standard error and in the
// log (source "UiApp", error level).
void errorMsgBoxHeadless(const char* text);

// Brings window (a dialog's getNativeWindow) to the front: here the dialog
// counts it, shown in its dump value ("raised N"). Null does nothing.
void bringWindowToFrontHeadless(NativeWindow window);

}  // namespace mui
