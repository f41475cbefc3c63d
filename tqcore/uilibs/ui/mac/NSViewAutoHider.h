// ui::NSViewAutoHider: the Cocoa widget of ui::AutoHider. It shows a panel
// view in a borderless child window laid over the window of a host view,
// clipped to the host, slides it in when the pointer reaches the panel and
// out when the pointer is in the host outside it, and hides it at once
// while a sheet is attached to the host's window. The auto-hider element of
// the toolkit embeds one:
//   ui::NSViewAutoHider hider(ui::AutoHider::Top, 4, callback, delegate);
//   hider.setViews(panelView, [window contentView]);
// Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSView.h>
#import <AppKit/NSWindow.h>

#include "tqcore/uilibs/ui/AutoHider.h"
#include "tqcore/uilibs/ui/mac/BridgePtr.h"
#include "tqcore/uilibs/ui/mac/WindowHolder.h"

@class NSTrackingArea;
@class NSViewAutoHiderOC;
@class NSViewAutoHiderContentView;

namespace ui {

class NSViewAutoHider : public AutoHider, public AutoHider::Widget {
public:
  // edge, visibleInset and callback as ui::AutoHider takes them; delegate
  // (not owned, may be null) becomes the delegate of the panel's window.
  NSViewAutoHider(int edge, int visibleInset, AutoHider::Callback* callback,
                  WindowDelegate* delegate);
  // Removes the tracking areas and the observers, takes the panel out of
  // the window and closes the window.
  ~NSViewAutoHider() override;
  NSViewAutoHider(const NSViewAutoHider&) = delete;
  NSViewAutoHider& operator=(const NSViewAutoHider&) = delete;

  // Leaves the previous host (its tracking area removed, the panel window
  // taken from its window and ordered out), then shows panel (not retained)
  // over host (not retained; either may be nil): the panel window becomes
  // a child above the host's window unless a sheet is attached to it, the
  // sheets of that window are watched, both views get tracking areas and
  // the panel is placed for the slide's progress. When the host's window
  // closes the panel leaves it, as with a nil host.
  void setViews(NSView* panel, NSView* host);

  // Widget: (x, y) in host coordinates. The panel's visible part, its
  // frame clipped to the host's bounds, becomes the window's frame; then
  // the pointer is checked.
  void setPosition(int x, int y) override;
  void getSize(int& width, int& height) override;
  void getParentSize(int& width, int& height) override;
  bool isFlipped() override;

  // With both views present: where the pointer (NSEvent mouseLocation) is
  // in the panel or the host and its being in the panel is not the slide's
  // target, the slide turns there (setShown with the default duration). A
  // pointer outside both changes nothing. Run on every tracking-area
  // entry and exit.
  void checkPointer();
  // A sheet begins on the host's window: the panel window leaves it and
  // the panel is hidden at once. When it ends the window comes back.
  void sheetWillBegin();
  void sheetDidEnd();
  // The host's window moved: the panel window follows it.
  void hostWindowMoved();
  // The panel window shows while the host's window does (no sheet, some
  // of the panel in the host); run after each event.
  void followHostWindow();

  NSWindow* window() const { return holder_.window(); }
  NSView* panelView() const { return panel_; }
  NSView* hostView() const { return host_; }
  NSWindow* hostWindow() const { return hostWindow_; }
  bool hasSheet() const { return sheet_; }

private:
  void detach();
  void attach();
  void addTrackingAreas();
  void removeTrackingAreas();
  // The panel window as a child above the host's window (shown) or out of
  // it and ordered out.
  void showWindow(bool shown);

  NSView* panel_ = nil;
  NSView* host_ = nil;
  NSWindow* hostWindow_ = nil;
  WindowHolder holder_;
  // Released before the holder closes the window.
  BridgePtr<NSViewAutoHiderOC> observer_;
  BridgePtr<NSViewAutoHiderContentView> contentView_;
  NSTrackingArea* panelArea_ = nil;  // owned by the panel view
  NSTrackingArea* hostArea_ = nil;   // owned by the host view
  bool sheet_ = false;
  // The last placement had a visible part, so the window may be shown.
  bool placed_ = false;
};

}  // namespace ui

// The owner of the tracking areas and the observer of the host window's
// sheets and moves; calls its NSViewAutoHider through cxx.
@interface NSViewAutoHiderOC : NSResponder {
@public
  ui::NSViewAutoHider* cxx;  // not owned; may be null
}
- (void)sheetWillBegin:(NSNotification*)notification;
- (void)sheetDidEnd:(NSNotification*)notification;
- (void)hostDidMove:(NSNotification*)notification;
- (void)applicationDidUpdate:(NSNotification*)notification;
- (void)hostWillClose:(NSNotification*)notification;
@end

// The panel window's content view: flipped as the host is.
@interface NSViewAutoHiderContentView : NSView {
@public
  ui::NSViewAutoHider* cxx;  // not owned; may be null
}
@end
