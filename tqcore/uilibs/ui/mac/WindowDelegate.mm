#include "tqcore/uilibs/ui/mac/WindowDelegate.h"

#import <AppKit/NSEvent.h>
#import <AppKit/NSScreen.h>
#import <Foundation/NSNotification.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

bool isMouseOrKeyEvent(NSEvent* event) {
  switch ([event type]) {
    case NSLeftMouseDown:
    case NSLeftMouseUp:
    case NSRightMouseDown:
    case NSRightMouseUp:
    case NSOtherMouseDown:
    case NSOtherMouseUp:
    case NSMouseMoved:
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSOtherMouseDragged:
    case NSMouseEntered:
    case NSMouseExited:
    case NSScrollWheel:
    case NSKeyDown:
    case NSKeyUp:
    case NSFlagsChanged:
      return true;
    default:
      return false;
  }
}

plat::LogSrc& windowLog() {
  static plat::LogSrc* log = new plat::LogSrc("WindowCxx");  // used until exit
  return *log;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
plat::LogSrc& forceWindowLog = windowLog();

// Calls f(delegate) when a delegate is set, else answers absent; when f
// throws a plat::Exception it is logged and the answer is failed.
template <class R, class F>
R askOr(ui::WindowDelegate* delegate, R absent, R failed, F f) {
  if (!delegate)
    return absent;
  try {
    return f(delegate);
  } catch (const plat::Exception& e) {
    windowLog().error("Unhandled exception: %s", e.str());
    return failed;
  }
}

// The same, with the one answer of a window without delegate.
template <class R, class F>
R ask(ui::WindowDelegate* delegate, R fallback, F f) {
  return askOr(delegate, fallback, fallback, f);
}

// Tells the delegate of a notification about its window.
template <class F>
void tell(ui::WindowDelegate* delegate, NSNotification* notification, F f) {
  ask(delegate, 0, [&](ui::WindowDelegate* d) {
    f(d, static_cast<NSWindow*>([notification object]));
    return 0;
  });
}

}  // namespace

namespace ui {

bool WindowDelegate::canBecomeMainWindow(NSWindow* window) {
  if ([window isKindOfClass:[WindowOC class]])
    return [static_cast<WindowOC*>(window) superCanBecomeMain];
  return [window canBecomeMainWindow];
}

NSRect WindowDelegate::constrainFrameRect(NSWindow*, NSRect rect, NSScreen*) {
  return rect;
}

NSRect WindowDelegate::willPositionSheet(NSWindow*, NSWindow*, NSRect rect) {
  return rect;
}

NSSize WindowDelegate::windowWillResize(NSWindow*, NSSize size) {
  return size;
}

NSApplicationPresentationOptions WindowDelegate::willUseFullScreenPresentationOptions(
    NSWindow*, NSApplicationPresentationOptions options) {
  return options;
}

}  // namespace ui

@implementation WindowOC

- (BOOL)canBecomeKeyWindow {
  return ask(cxx, false, [&](ui::WindowDelegate* d) { return d->canBecomeKeyWindow(self); });
}

- (BOOL)canBecomeMainWindow {
  bool own = [super canBecomeMainWindow];
  return ask(cxx, own, [&](ui::WindowDelegate* d) { return d->canBecomeMainWindow(self); });
}

- (BOOL)superCanBecomeMain {
  return [super canBecomeMainWindow];
}

- (void)sendEvent:(NSEvent*)event {
  // Under a sheet the window takes no input, as on the Mac.
  if ([self attachedSheet] != nil && isMouseOrKeyEvent(event))
    return;
  // An event whose delegate failed ends there, as a consumed one does.
  if (askOr(cxx, false, true, [&](ui::WindowDelegate* d) { return d->sendEvent(self, event); }))
    return;
  [super sendEvent:event];
}

- (BOOL)_hasActiveControls {
  if (cxx && cxx->activeControls)
    return YES;
  // AppKit on GNUstep has no such question: then the answer is NO.
  SEL question = @selector(_hasActiveControls);
  if (![NSWindow instancesRespondToSelector:question])
    return NO;
  IMP own = [NSWindow instanceMethodForSelector:question];
  // Through void (*)(): the method's real type is not IMP's.
  BOOL (*superAnswer)(id, SEL) =
      reinterpret_cast<BOOL (*)(id, SEL)>(reinterpret_cast<void (*)()>(own));
  return superAnswer(self, question);
}

- (NSRect)constrainFrameRect:(NSRect)rect toScreen:(NSScreen*)screen {
  return ask(cxx, rect,
             [&](ui::WindowDelegate* d) { return d->constrainFrameRect(self, rect, screen); });
}

@end

@implementation WindowDelegateOC

- (NSRect)window:(NSWindow*)window willPositionSheet:(NSWindow*)sheet usingRect:(NSRect)rect {
  return ask(cxx, rect,
             [&](ui::WindowDelegate* d) { return d->willPositionSheet(window, sheet, rect); });
}

- (NSSize)windowWillResize:(NSWindow*)window toSize:(NSSize)size {
  return ask(cxx, size, [&](ui::WindowDelegate* d) { return d->windowWillResize(window, size); });
}

- (BOOL)windowShouldClose:(id)sender {
  return ask(cxx, true, [&](ui::WindowDelegate* d) {
    return d->windowShouldClose(static_cast<NSWindow*>(sender));
  });
}

- (NSApplicationPresentationOptions)window:(NSWindow*)window
      willUseFullScreenPresentationOptions:(NSApplicationPresentationOptions)options {
  return ask(cxx, options, [&](ui::WindowDelegate* d) {
    return d->willUseFullScreenPresentationOptions(window, options);
  });
}

- (void)windowDidEndSheet:(NSNotification*)notification {
  tell(cxx, notification, [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidEndSheet(w); });
}

- (void)windowDidResize:(NSNotification*)notification {
  tell(cxx, notification, [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidResize(w); });
}

- (void)windowDidMiniaturize:(NSNotification*)notification {
  tell(cxx, notification, [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidMiniaturize(w); });
}

- (void)windowDidDeminiaturize:(NSNotification*)notification {
  tell(cxx, notification,
       [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidDeminiaturize(w); });
}

- (void)windowWillMove:(NSNotification*)notification {
  tell(cxx, notification, [](ui::WindowDelegate* d, NSWindow* w) { d->windowWillMove(w); });
}

- (void)windowDidMove:(NSNotification*)notification {
  tell(cxx, notification, [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidMove(w); });
}

- (void)windowWillClose:(NSNotification*)notification {
  tell(cxx, notification, [](ui::WindowDelegate* d, NSWindow* w) { d->windowWillClose(w); });
}

- (void)windowDidBecomeKey:(NSNotification*)notification {
  tell(cxx, notification, [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidBecomeKey(w); });
}

- (void)windowDidResignKey:(NSNotification*)notification {
  tell(cxx, notification, [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidResignKey(w); });
}

- (void)windowWillEnterFullScreen:(NSNotification*)notification {
  tell(cxx, notification,
       [](ui::WindowDelegate* d, NSWindow* w) { d->windowWillEnterFullScreen(w); });
}

- (void)windowDidEnterFullScreen:(NSNotification*)notification {
  tell(cxx, notification,
       [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidEnterFullScreen(w); });
}

- (void)windowWillExitFullScreen:(NSNotification*)notification {
  tell(cxx, notification,
       [](ui::WindowDelegate* d, NSWindow* w) { d->windowWillExitFullScreen(w); });
}

- (void)windowDidExitFullScreen:(NSNotification*)notification {
  tell(cxx, notification,
       [](ui::WindowDelegate* d, NSWindow* w) { d->windowDidExitFullScreen(w); });
}

@end
