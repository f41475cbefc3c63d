// ui::MouseHandlerMac turns the Cocoa mouse events of one view into the
// element mouse events of tqutil::MouseCallback: button down and up, double
// click, move, leave, context menu, and a single click reported once the
// double-click time has passed without a second press. The custom view and
// the element back-ends' container views give it their mouse methods and
// decide with ui::mouseEventReachesView whether NSView's own method runs
// afterwards. Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSEvent.h>
#import <AppKit/NSView.h>

#include <cstdint>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/tqutil/MouseCallback.h"

namespace ui {

class DragDropMac;

class MouseHandlerMac : public plat::Timer::Callback, plat::NonCopyable {
public:
  // callback (may be null: then every event is answered false) and
  // dragSource (may be null) are not owned; view is the view whose
  // coordinates events are given in, not retained.
  MouseHandlerMac(tqutil::MouseCallback* callback, NSView* view,
                  DragDropMac* dragSource = nullptr);
  // Cancels the click timer.
  ~MouseHandlerMac() override;

  // Translates a mouse event of the view (left down, up, dragged, moved,
  // exited; other types only update the position) and answers the
  // callback's answer to the code it sent, or false when none was sent. A
  // left up without a left down seen here sends nothing. Left up with
  // click count 1 starts the click timer (doubleClickInterval × 1000 +
  // 100 ms) and sends ButtonUp; count 2 cancels it and sends DoubleClick,
  // then, unless the callback took that, restarts the timer and sends
  // ButtonUp; a higher count sends ButtonUp only.
  bool handleEvent(NSEvent* event);
  // ContextMenu at the event's position; false without a callback.
  bool handleMenuEvent(NSEvent* event);
  // The click timer expired: Click at the last position. Not restarted.
  bool handleTimeout(plat::Timer* timer) override;

  void setCallback(tqutil::MouseCallback* callback) { callback_ = callback; }
  void setDragSource(DragDropMac* dragSource) { dragSource_ = dragSource; }
  void cancelClickTimer() { clickTimer_.cancel(); }
  bool clickTimerStarted() const { return clickTimer_.isStarted(); }

private:
  bool send(int32_t code);
  void startClickTimer();
  void takePosition(NSEvent* event);

  DragDropMac* dragSource_;
  int32_t x_ = 0;
  int32_t y_ = 0;
  plat::Timer clickTimer_;
  bool buttonDown_ = false;
  tqutil::MouseCallback* callback_;
  NSView* view_;
};

// Whether NSView's own method for the event runs after the view's handler
// (null when the view is bound to no element) was given it: always without
// a handler; for left down, left up, left dragged and mouse moved when the
// handler answered true (false ends the event at the view); for every other
// event (entered, exited, right buttons) when it answered false. Hands the
// event to the handler.
bool mouseEventReachesView(MouseHandlerMac* handler, NSEvent* event);

}  // namespace ui

// A view whose mouse methods (left and right buttons, drag, move, enter,
// exit) and context menu go to its mouse handler first, through
// ui::mouseEventReachesView and MouseHandlerMac::handleMenuEvent.
@interface MouseRoutedViewOC : NSView
// The handler of the element the view is bound to, or null when it is bound
// to none. This base answers null; subclasses answer their own.
- (ui::MouseHandlerMac*)mouseHandler;
@end
