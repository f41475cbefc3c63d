#include "tqcore/uilibs/ui/mac/MouseHandlerMac.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/ui/mac/DragDropMac.h"

namespace ui {

MouseHandlerMac::MouseHandlerMac(tqutil::MouseCallback* callback, NSView* view,
                                 DragDropMac* dragSource)
    : dragSource_(dragSource), clickTimer_(this), callback_(callback), view_(view) {}

MouseHandlerMac::~MouseHandlerMac() {
  clickTimer_.cancel();
}

void MouseHandlerMac::takePosition(NSEvent* event) {
  NSPoint p = [view_ convertPoint:[event locationInWindow] fromView:nil];
  x_ = static_cast<int32_t>(p.x);
  y_ = static_cast<int32_t>(p.y);
}

bool MouseHandlerMac::send(int32_t code) {
  tqutil::MouseEvent event;
  event.code = code;
  event.x = x_;
  event.y = y_;
  event.sender = this;
  return callback_->mouseEvent(event);
}

void MouseHandlerMac::startClickTimer() {
  double ms = [NSEvent doubleClickInterval] * 1000 + 100;
  clickTimer_.start(static_cast<int>(ms));
}

bool MouseHandlerMac::handleEvent(NSEvent* event) {
  takePosition(event);
  NSEventType type = [event type];
  switch (type) {
    case NSEventTypeLeftMouseDown:
      buttonDown_ = true;
      if (dragSource_)
        dragSource_->mouseDown(x_, y_);
      break;
    case NSEventTypeLeftMouseUp:
      if (!buttonDown_)
        return false;
      buttonDown_ = false;
      break;
    case NSEventTypeLeftMouseDragged:
      if (dragSource_) {
        dragSource_->mouseDragged(event, x_, y_);
        return false;
      }
      break;
    default:
      break;
  }
  if (!callback_)
    return false;
  switch (type) {
    case NSEventTypeMouseMoved:
    case NSEventTypeLeftMouseDragged:
      return send(tqutil::MouseEvent::Move);
    case NSEventTypeMouseExited:
      return send(tqutil::MouseEvent::Leave);
    case NSEventTypeLeftMouseDown:
      return send(tqutil::MouseEvent::ButtonDown);
    case NSEventTypeLeftMouseUp: {
      NSInteger clicks = [event clickCount];
      if (clicks <= 1) {
        startClickTimer();
        return send(tqutil::MouseEvent::ButtonUp);
      }
      if (clicks == 2) {
        clickTimer_.cancel();
        if (send(tqutil::MouseEvent::DoubleClick))
          return false;
        startClickTimer();
        return send(tqutil::MouseEvent::ButtonUp);
      }
      return send(tqutil::MouseEvent::ButtonUp);
    }
    default:
      return false;
  }
}

bool MouseHandlerMac::handleMenuEvent(NSEvent* event) {
  if (!callback_)
    return false;
  takePosition(event);
  return send(tqutil::MouseEvent::ContextMenu);
}

bool MouseHandlerMac::handleTimeout(plat::Timer* timer) {
  if (timer == &clickTimer_ && callback_)
    send(tqutil::MouseEvent::Click);
  return false;
}

bool mouseEventReachesView(MouseHandlerMac* handler, NSEvent* event) {
  if (!handler)
    return true;
  bool answer = handler->handleEvent(event);
  switch ([event type]) {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeLeftMouseUp:
    case NSEventTypeLeftMouseDragged:
    case NSEventTypeMouseMoved:
      return answer;
    default:
      return !answer;
  }
}

}  // namespace ui

@implementation MouseRoutedViewOC

- (ui::MouseHandlerMac*)mouseHandler {
  return nullptr;
}

- (void)mouseDown:(NSEvent*)event {
  if (ui::mouseEventReachesView([self mouseHandler], event))
    [super mouseDown:event];
}

- (void)mouseDragged:(NSEvent*)event {
  if (ui::mouseEventReachesView([self mouseHandler], event))
    [super mouseDragged:event];
}

- (void)mouseMoved:(NSEvent*)event {
  if (ui::mouseEventReachesView([self mouseHandler], event))
    [super mouseMoved:event];
}

- (void)mouseUp:(NSEvent*)event {
  if (ui::mouseEventReachesView([self mouseHandler], event))
    [super mouseUp:event];
}

- (void)mouseEntered:(NSEvent*)event {
  if (ui::mouseEventReachesView([self mouseHandler], event))
    [super mouseEntered:event];
}

- (void)mouseExited:(NSEvent*)event {
  if (ui::mouseEventReachesView([self mouseHandler], event))
    [super mouseExited:event];
}

- (void)rightMouseDown:(NSEvent*)event {
  if (ui::mouseEventReachesView([self mouseHandler], event))
    [super rightMouseDown:event];
}

- (void)rightMouseUp:(NSEvent*)event {
  if (ui::mouseEventReachesView([self mouseHandler], event))
    [super rightMouseUp:event];
}

- (NSMenu*)menuForEvent:(NSEvent*)event {
  ui::MouseHandlerMac* handler = [self mouseHandler];
  if (handler && handler->handleMenuEvent(event))
    return nil;
  return [super menuForEvent:event];
}

@end
