// The application loop on NSApplication: ui::AppLoop is the process's
// os::AppLoop with ui::AppLoopImpl, whose run runs NSApp and whose quit
// stops it. Every event goes first to the registered ui::AppEventFilters;
// the application-delegate messages and the open-URL event go to one
// process-wide ui::AppDelegate. Objective-C++ only. Main thread only.
//   ui::AppLoop loop;
//   ui::AppDelegateUrlHandler delegate;
//   ui::setAppDelegate(&delegate);
//   int code = loop.run();
//   ui::setAppDelegate(nullptr);
#pragma once

#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>

#include "tqcore/base/os/AppLoop.h"

// The shared application, its own delegate.
@interface AppLoopAppOC : NSApplication
- (void)menuDidBeginTracking:(NSNotification*)notification;
- (void)getUrl:(id)event withReplyEvent:(id)reply;
@end

namespace ui {

class AppLoopImpl : public os::AppLoopImpl {
public:
  // Sets the display scale, makes AppLoopAppOC the shared application and
  // its own delegate, and bridges the run loops.
  AppLoopImpl();
  ~AppLoopImpl() override;

  // Runs NSApp until a quit; answers the code of the last os::AppLoop::quit.
  // Afterwards the quitting state is cleared and leftover stop events are
  // dropped, so a later loop (a message box, a second AppLoop) runs anew.
  int run() override;
  // Posts the stop event at the end of the queue; the loop ends when it is
  // dispatched, after every modal level above it has been stopped.
  void quit() override;

  // Makes the application an accessory one (activation policy 1), now when
  // the loop exists, else as it is built.
  static void setAccessory(bool accessory);
};

class AppLoop : public os::AppLoop {
public:
  AppLoop();
};

// The backingScaleFactor of the first screen, truncated; 1 before any
// AppLoopImpl was built.
int displayScale();

// Sees every event the application dispatches before NSApplication does.
class AppEventFilter {
public:
  // A registered filter unregisters itself.
  virtual ~AppEventFilter();
  // True consumes the event.
  virtual bool filterEvent(NSEvent* event) = 0;
  // Events of other applications wanted (NSEventMask), 0 for none; read at
  // registration.
  virtual int globalEventMask() { return 0; }
  virtual void globalEvent(NSEvent* event) { (void)event; }
  virtual void menuTrackingBegan() {}

  // Adds (on) or removes a filter; a filter removed while an event is
  // being dispatched is not asked about it any more.
  static void setRegistered(AppEventFilter* filter, bool on);

private:
  id monitor_ = nil;
};

// True for the event that says the application was deactivated: the loop
// turns NSApplicationDidResignActiveNotification into it and offers it to
// the filters.
bool isApplicationDeactivatedEvent(NSEvent* event);

// Ends NSApp's modal run when it is w's, else does nothing (GNUstep raises
// on stopModal without a modal run). GNUstep's modal loop looks at its stop
// only once an event is queued and its run loop returned, which a stop from
// a timer's call-out or a signal handler's loop gives neither: so an
// application-defined event for w is posted and the loop woken.
void stopModalRunOf(NSWindow* w);

class AppDelegate {
public:
  // Clears the registration when it is this one.
  virtual ~AppDelegate();
  virtual void applicationDidFinishLaunching() {}
  virtual void applicationDidBecomeActive() {}
  virtual bool applicationShouldTerminate() { return true; }
  virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
  virtual bool openFile(NSString* fileName) {
    (void)fileName;
    return false;
  }
  virtual bool applicationShouldHandleReopen(bool hasVisibleWindows, const char* sender) {
    (void)hasVisibleWindows;
    (void)sender;
    return true;
  }
  virtual void handleUrl(NSString* url) { (void)url; }
};

// The wizard's delegate: an open-URL event starts the own executable again
// with "-uri" "-" and the URL on its standard input; before launching has
// finished this process then exits with 0. A failed start is logged
// "Unhandled exception: %s" and shown in the error box; before launching
// has finished the process then exits with 1.
class AppDelegateUrlHandler : public AppDelegate {
public:
  void applicationDidFinishLaunching() override;
  void handleUrl(NSString* url) override;
};

// The process's delegate (not owned); null clears it.
void setAppDelegate(AppDelegate* delegate);

}  // namespace ui
