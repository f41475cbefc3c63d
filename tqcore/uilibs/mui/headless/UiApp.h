// The application layer of the headless back-end (namespace ui): the
// application loop with its delegate, the error box of a process without a
// display and the raising of a window. The wizard's main uses them as it
// would use the Cocoa ones.
//
// There are no open-URL events on this platform: the browser's redirect
// reaches the wizard through "-uri" (see libs/tqSetup/UriHandler.h).
#pragma once

#include "tqcore/base/os/AppLoop.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace ui {

// The application's events. Main thread only.
class AppDelegate {
public:
  virtual ~AppDelegate() {}
  // Launching has finished: called once as the loop's run starts.
  virtual void applicationDidFinishLaunching() {}
  // An open-URL event of the application's scheme (never sent here).
  virtual void openUrl(const char* url) { (void)url; }
};

// The delegate of the wizard: it would hand open-URL events over to a new
// "-uri" process; on this platform no such events arrive.
class AppDelegateUrlHandler : public AppDelegate {
public:
  void openUrl(const char* url) override;
};

// The process's delegate (not owned); null clears it.
void setAppDelegate(AppDelegate* delegate);
AppDelegate* getAppDelegate();

// The application loop: os::AppLoop on the main thread's run loop. Its run
// tells the delegate that launching has finished, then runs until a quit.
// A quit during a modal run ends every modal run, then the loop. A loop
// built after an earlier one was destroyed starts clean.
class AppLoop : public os::AppLoop {
public:
  AppLoop();
};

// Shows text as an error: without a display, on standard error and in the
// log (source "UiApp", error level).
void errorMsgBox(const char* text);

// Brings window (a dialog's getNativeWindow) to the front: here the dialog
// counts it, shown in its dump value ("raised N"). Null does nothing.
void bringWindowToFront(mui::NativeWindow window);

}  // namespace ui
