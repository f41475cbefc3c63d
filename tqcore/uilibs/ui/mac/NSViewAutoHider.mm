#include "tqcore/uilibs/ui/mac/NSViewAutoHider.h"

#import <AppKit/NSColor.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSTrackingArea.h>
#import <Foundation/NSNotification.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"

namespace {

plat::LogSrc& hiderLog() {
  static plat::LogSrc* log = new plat::LogSrc("NSViewAutoHider");  // used until exit
  return *log;
}
plat::LogSrc& forceHiderLog = hiderLog();

// Runs call on the hider, logging what it throws: nothing reaches Cocoa.
template <typename F>
void guarded(ui::NSViewAutoHider* hider, F call) {
  if (!hider)
    return;
  try {
    call(hider);
  } catch (const plat::Exception& e) {
    hiderLog().error("Unhandled exception: %s", e.str());
  }
}

}  // namespace

@implementation NSViewAutoHiderOC

- (void)mouseEntered:(NSEvent*)event {
  (void)event;
  guarded(cxx, [](ui::NSViewAutoHider* h) { h->checkPointer(); });
}

- (void)mouseExited:(NSEvent*)event {
  (void)event;
  guarded(cxx, [](ui::NSViewAutoHider* h) { h->checkPointer(); });
}

- (void)sheetWillBegin:(NSNotification*)notification {
  (void)notification;
  guarded(cxx, [](ui::NSViewAutoHider* h) { h->sheetWillBegin(); });
}

- (void)sheetDidEnd:(NSNotification*)notification {
  (void)notification;
  guarded(cxx, [](ui::NSViewAutoHider* h) { h->sheetDidEnd(); });
}

- (void)hostDidMove:(NSNotification*)notification {
  (void)notification;
  guarded(cxx, [](ui::NSViewAutoHider* h) { h->hostWindowMoved(); });
}

- (void)hostWillClose:(NSNotification*)notification {
  (void)notification;
  guarded(cxx, [](ui::NSViewAutoHider* h) { h->setViews(h->panelView(), nil); });
}

- (void)applicationDidUpdate:(NSNotification*)notification {
  (void)notification;
  guarded(cxx, [](ui::NSViewAutoHider* h) { h->followHostWindow(); });
}

@end

@implementation NSViewAutoHiderContentView

- (BOOL)isFlipped {
  if (!cxx)
    return NO;
  return cxx->isFlipped() ? YES : NO;
}

@end

namespace ui {

NSViewAutoHider::NSViewAutoHider(int edge, int visibleInset, AutoHider::Callback* callback,
                                 WindowDelegate* delegate)
    : AutoHider(edge, visibleInset, callback),
      holder_(delegate, NSBorderlessWindowMask, false, NSMakeRect(0, 0, 1, 1)),
      observer_([[NSViewAutoHiderOC alloc] init], this),
      contentView_([[NSViewAutoHiderContentView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)],
                   this) {
  NSWindow* w = holder_.window();
  [w setHidesOnDeactivate:NO];
  [w setAcceptsMouseMovedEvents:YES];
  [w setBackgroundColor:[NSColor blackColor]];
  [w setHasShadow:YES];
  [w setContentView:contentView_.get()];
  [contentView_.get() setAutoresizesSubviews:NO];
  setWidget(this);
}

NSViewAutoHider::~NSViewAutoHider() {
  removeTrackingAreas();
  [[NSNotificationCenter defaultCenter] removeObserver:observer_.get()];
  if (hostWindow_)
    [hostWindow_ removeChildWindow:holder_.window()];
  [panel_ removeFromSuperview];
  contentView_.cut();
  observer_.cut();
  [holder_.window() setContentView:nil];
  setWidget(nullptr);
  // Then the content view and the observer are released, the window holder
  // closes the window, and the slide's timers stop.
}

void NSViewAutoHider::setViews(NSView* panel, NSView* host) {
  detach();
  if (panel_ != panel) {
    [panel_ removeFromSuperview];
    panel_ = panel;
    if (panel_)
      [contentView_.get() addSubview:panel_];
  }
  host_ = host;
  attach();
}

void NSViewAutoHider::detach() {
  removeTrackingAreas();
  [[NSNotificationCenter defaultCenter] removeObserver:observer_.get()];
  if (hostWindow_)
    [hostWindow_ removeChildWindow:holder_.window()];
  [holder_.window() orderOut:nil];
  hostWindow_ = nil;
  sheet_ = false;
}

void NSViewAutoHider::attach() {
  hostWindow_ = [host_ window];
  sheet_ = hostWindow_ != nil && [hostWindow_ attachedSheet] != nil;
  NSNotificationCenter* centre = [NSNotificationCenter defaultCenter];
  if (hostWindow_) {
    [centre addObserver:observer_.get()
               selector:@selector(sheetWillBegin:)
                   name:NSWindowWillBeginSheetNotification
                 object:hostWindow_];
    [centre addObserver:observer_.get()
               selector:@selector(sheetDidEnd:)
                   name:NSWindowDidEndSheetNotification
                 object:hostWindow_];
    // GNUstep neither moves a child window with its parent nor orders it
    // in and out with it: the panel follows its host's window itself, its
    // moves at once, its showing and hiding after each event.
    [centre addObserver:observer_.get()
               selector:@selector(hostDidMove:)
                   name:NSWindowDidMoveNotification
                 object:hostWindow_];
    [centre addObserver:observer_.get()
               selector:@selector(applicationDidUpdate:)
                   name:NSApplicationDidUpdateNotification
                 object:NSApp];
    // Neither the host nor its window is retained: a closing window takes
    // the panel's attachment with it.
    [centre addObserver:observer_.get()
               selector:@selector(hostWillClose:)
                   name:NSWindowWillCloseNotification
                 object:hostWindow_];
  }
  addTrackingAreas();
  placed_ = false;
  if (panel_ && host_)
    updatePosition();
  showWindow(!sheet_);
}

void NSViewAutoHider::addTrackingAreas() {
  removeTrackingAreas();
  if (panel_) {
    panelArea_ = [[NSTrackingArea alloc] initWithRect:[panel_ bounds]
                                              options:kTqTrackingEnterExitAlwaysVisibleRect
                                                owner:observer_.get()
                                             userInfo:nil];
    [panel_ addTrackingArea:panelArea_];
    [panelArea_ release];
  }
  if (host_) {
    hostArea_ = [[NSTrackingArea alloc] initWithRect:[host_ bounds]
                                             options:kTqTrackingEnterExitAlwaysVisibleRect
                                               owner:observer_.get()
                                            userInfo:nil];
    [host_ addTrackingArea:hostArea_];
    [hostArea_ release];
  }
}

void NSViewAutoHider::removeTrackingAreas() {
  if (panelArea_)
    [panel_ removeTrackingArea:panelArea_];
  if (hostArea_)
    [host_ removeTrackingArea:hostArea_];
  panelArea_ = nil;
  hostArea_ = nil;
}

void NSViewAutoHider::showWindow(bool shown) {
  NSWindow* w = holder_.window();
  if (shown && hostWindow_ && placed_) {
    if ([w parentWindow] != hostWindow_)
      [hostWindow_ addChildWindow:w ordered:NSWindowAbove];
    if (![w isVisible] && [hostWindow_ isVisible])
      [w orderWindow:NSWindowAbove relativeTo:[hostWindow_ windowNumber]];
    return;
  }
  if ([w parentWindow])
    [[w parentWindow] removeChildWindow:w];
  [w orderOut:nil];
}

void NSViewAutoHider::setPosition(int x, int y) {
  if (!panel_ || !host_)
    return;
  NSSize size = [panel_ frame].size;
  NSRect visible = NSIntersectionRect(NSMakeRect(x, y, size.width, size.height), [host_ bounds]);
  [panel_ setFrameOrigin:NSMakePoint(x - visible.origin.x, y - visible.origin.y)];
  bool wasPlaced = placed_;
  placed_ = hostWindow_ != nil && !NSIsEmptyRect(visible);
  if (placed_) {
    // An X window cannot be empty: a panel slid wholly out keeps its last
    // frame and is ordered out instead.
    [holder_.window() setFrame:viewRectToScreen(host_, visible) display:YES];
  }
  if (placed_ != wasPlaced && !sheet_)
    showWindow(placed_);
  checkPointer();
}

void NSViewAutoHider::getSize(int& width, int& height) {
  NSSize size = panel_ ? [panel_ frame].size : NSZeroSize;
  width = int(size.width);
  height = int(size.height);
}

void NSViewAutoHider::getParentSize(int& width, int& height) {
  NSSize size = host_ ? [host_ frame].size : NSZeroSize;
  width = int(size.width);
  height = int(size.height);
}

bool NSViewAutoHider::isFlipped() { return host_ && [host_ isFlipped]; }

void NSViewAutoHider::checkPointer() {
  // While a sheet covers the host the panel stays hidden.
  if (!panel_ || !host_ || ![panel_ window] || !hostWindow_ || sheet_)
    return;
  NSPoint pointer = [NSEvent mouseLocation];
  bool inPanel = NSMouseInRect(pointer, viewRectToScreen(panel_, [panel_ bounds]), NO);
  bool inHost = NSMouseInRect(pointer, viewRectToScreen(host_, [host_ bounds]), NO);
  if ((inPanel || inHost) && inPanel != isShown() && !isSuspended())
    setShown(inPanel, -1);
}

void NSViewAutoHider::sheetWillBegin() {
  sheet_ = true;
  showWindow(false);
  setShown(false, 0);
}

void NSViewAutoHider::sheetDidEnd() {
  sheet_ = false;
  showWindow(true);
}

void NSViewAutoHider::followHostWindow() {
  bool shown = hostWindow_ != nil && [hostWindow_ isVisible] && !sheet_ && placed_;
  if (shown != bool([holder_.window() isVisible]))
    showWindow(shown);
}

void NSViewAutoHider::hostWindowMoved() {
  if (panel_ && host_)
    updatePosition();
}

}  // namespace ui
