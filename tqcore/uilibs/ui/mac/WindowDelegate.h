// The windows of the user interface and their bridges: every top-level
// window is a WindowOC, which asks its ui::WindowDelegate the questions only
// an NSWindow subclass answers (may it become key or main, is an event
// swallowed, where may the frame go), while a WindowDelegateOC set as the
// window's Cocoa delegate forwards the NSWindowDelegate messages. Both hold
// the delegate in cxx without owning it; with cxx cleared they answer as a
// plain NSWindow would (a WindowOC is then never key and never
// constrained). Windows are made and torn down by ui::WindowHolder.
// A plat::Exception thrown by the delegate inside a Cocoa call is logged on
// "WindowCxx" as "Unhandled exception: <message>"; the call then answers as
// it would without a delegate (an event being sent is dropped).
// Objective-C++ only.
#pragma once

#import <AppKit/NSApplication.h>
#import <AppKit/NSWindow.h>

@class NSEvent;
@class NSNotification;
@class NSScreen;

namespace ui {

class WindowDelegate {
public:
  virtual ~WindowDelegate() {}

  virtual bool canBecomeKeyWindow(NSWindow* window) = 0;
  // Default: NSWindow's own answer.
  virtual bool canBecomeMainWindow(NSWindow* window);
  // True: the event is consumed and NSWindow never sees it.
  virtual bool sendEvent(NSWindow* window, NSEvent* event) = 0;
  // Default: rect unchanged.
  virtual NSRect constrainFrameRect(NSWindow* window, NSRect rect, NSScreen* screen);
  // Default: rect unchanged.
  virtual NSRect willPositionSheet(NSWindow* window, NSWindow* sheet, NSRect rect);
  virtual void windowDidEndSheet(NSWindow*) {}
  // Default: size unchanged.
  virtual NSSize windowWillResize(NSWindow* window, NSSize size);
  virtual void windowDidResize(NSWindow* window) = 0;
  virtual void windowDidMiniaturize(NSWindow*) {}
  virtual void windowDidDeminiaturize(NSWindow*) {}
  virtual void windowWillMove(NSWindow*) {}
  virtual void windowDidMove(NSWindow*) {}
  virtual bool windowShouldClose(NSWindow* window) = 0;
  virtual void windowWillClose(NSWindow*) {}
  virtual void windowDidBecomeKey(NSWindow* window) = 0;
  virtual void windowDidResignKey(NSWindow* window) = 0;
  virtual void windowWillEnterFullScreen(NSWindow*) {}
  virtual void windowDidEnterFullScreen(NSWindow*) {}
  virtual void windowWillExitFullScreen(NSWindow*) {}
  virtual void windowDidExitFullScreen(NSWindow*) {}
  // Default: options unchanged.
  virtual NSApplicationPresentationOptions willUseFullScreenPresentationOptions(
      NSWindow* window, NSApplicationPresentationOptions options);

  // While true the window's controls are drawn active even when it is not
  // key (the private NSWindow question "_hasActiveControls"; AppKit on
  // GNUstep never asks it).
  bool activeControls = false;
};

}  // namespace ui

// The window class of the user interface.
@interface WindowOC : NSWindow {
@public
  ui::WindowDelegate* cxx;  // not owned; may be null
}
// NSWindow's own canBecomeMainWindow, whatever the delegate says.
- (BOOL)superCanBecomeMain;
- (BOOL)_hasActiveControls;
@end

// The Cocoa delegate of a WindowOC. The NSWindowDelegate messages it
// answers are declared here: GNUstep's protocol lacks the full-screen ones.
@interface WindowDelegateOC : NSObject {
@public
  ui::WindowDelegate* cxx;  // not owned; may be null
}
- (NSRect)window:(NSWindow*)window willPositionSheet:(NSWindow*)sheet usingRect:(NSRect)rect;
- (NSSize)windowWillResize:(NSWindow*)window toSize:(NSSize)size;
- (BOOL)windowShouldClose:(id)sender;
- (NSApplicationPresentationOptions)window:(NSWindow*)window
      willUseFullScreenPresentationOptions:(NSApplicationPresentationOptions)options;
- (void)windowDidEndSheet:(NSNotification*)notification;
- (void)windowDidResize:(NSNotification*)notification;
- (void)windowDidMiniaturize:(NSNotification*)notification;
- (void)windowDidDeminiaturize:(NSNotification*)notification;
- (void)windowWillMove:(NSNotification*)notification;
- (void)windowDidMove:(NSNotification*)notification;
- (void)windowWillClose:(NSNotification*)notification;
- (void)windowDidBecomeKey:(NSNotification*)notification;
- (void)windowDidResignKey:(NSNotification*)notification;
- (void)windowWillEnterFullScreen:(NSNotification*)notification;
- (void)windowDidEnterFullScreen:(NSNotification*)notification;
- (void)windowWillExitFullScreen:(NSNotification*)notification;
- (void)windowDidExitFullScreen:(NSNotification*)notification;
@end
