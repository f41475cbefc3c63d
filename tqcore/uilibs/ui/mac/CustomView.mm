#include "tqcore/uilibs/ui/mac/CustomView.h"

#include "gnustep/AppKitCompat.h"

namespace ui {

bool CustomView::Callback::keyEvent(CustomView* view, NSEvent* event) {
  if ([event type] == NSEventTypeKeyDown)
    return keyDown(view, event);
  return false;
}

CustomView::CustomView(Callback* callback, tqutil::MouseCallback* mouseCallback,
                       tqutil::DragDropCallback* dragDropCallback, DragImageProvider* dragImages)
    : view_(RetainPtr<CustomViewOC>::adopt(
          [[CustomViewOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])),
      callback_(callback),
      mouseCallback_(mouseCallback),
      dragDropCallback_(dragDropCallback),
      dragImages_(dragImages),
      mouseHandler_(mouseCallback, view_.get()) {
  view_.get()->cxx = this;
}

CustomView::~CustomView() {
  mouseHandler_.cancelClickTimer();
  mouseHandler_.setDragSource(nullptr);
  dragDrop_.reset();
  view_.get()->cxx = nullptr;
}

void CustomView::enableDragDrop(const char* typeName,
                                const std::vector<std::string>& acceptedTypes) {
  mouseHandler_.setDragSource(nullptr);
  dragDrop_.reset(
      new DragDropMac(dragDropCallback_, dragImages_, view_.get(), typeName, acceptedTypes));
  mouseHandler_.setDragSource(dragDrop_.get());
  NSArray* types = dragDrop_->acceptedPasteboardTypes();
  // GNUstep raises on an empty list; accepting no type is having none.
  if ([types count] == 0)
    [view_.get() unregisterDraggedTypes];
  else
    [view_.get() registerForDraggedTypes:types];
}

void CustomView::draw(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (left < right && top < bottom)
    callback_->draw(this, left, top, right, bottom);
}

void CustomView::sendLeave() {
  if (!mouseCallback_)
    return;
  tqutil::MouseEvent event;
  event.code = tqutil::MouseEvent::Leave;
  event.x = x_;
  event.y = y_;
  event.sender = this;
  mouseCallback_->mouseEvent(event);
}

}  // namespace ui

@implementation CustomViewOC

- (ui::MouseHandlerMac*)mouseHandler {
  return cxx ? &cxx->mouseHandler() : nullptr;
}

- (BOOL)acceptsFirstResponder {
  return cxx && cxx->callback()->acceptsFirstResponder(cxx);
}

- (BOOL)becomeFirstResponder {
  return cxx && cxx->callback()->focusChanged(cxx, true);
}

- (BOOL)resignFirstResponder {
  return cxx && cxx->callback()->focusChanged(cxx, false);
}

- (BOOL)isFlipped {
  return cxx && cxx->callback()->isFlipped(cxx);
}

- (void)drawRect:(NSRect)rect {
  if (!cxx)
    return;
  int32_t left = static_cast<int32_t>(rect.origin.x);
  int32_t top = static_cast<int32_t>(rect.origin.y);
  cxx->draw(left, top, static_cast<int32_t>(rect.origin.x + rect.size.width),
            static_cast<int32_t>(rect.origin.y + rect.size.height));
}

- (void)cancelOperation:(id)sender {
  (void)sender;
  if (cxx)
    cxx->callback()->cancelOperation(cxx);
}

- (void)keyDown:(NSEvent*)event {
  if (!cxx || !cxx->callback()->keyEvent(cxx, event))
    [super keyDown:event];
}

- (void)keyUp:(NSEvent*)event {
  if (!cxx || !cxx->callback()->keyEvent(cxx, event))
    [super keyUp:event];
}

- (void)resetCursorRects {
  if (cxx)
    cxx->callback()->resetCursorRects(cxx);
}

- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)info {
  if (!cxx || !cxx->dragDrop())
    return NSDragOperationNone;
  return cxx->dragDrop()->draggingEntered(info);
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)info {
  if (!cxx || !cxx->dragDrop())
    return NSDragOperationNone;
  return cxx->dragDrop()->draggingUpdated(info);
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)info {
  return cxx && cxx->dragDrop() ? cxx->dragDrop()->performDragOperation(info) : NO;
}

- (void)draggingEnded:(id<NSDraggingInfo>)info {
  (void)info;
  if (!cxx)
    return;
  if (cxx->dragDrop())
    cxx->dragDrop()->dragEnded();
  cxx->sendLeave();
}

- (void)draggingExited:(id<NSDraggingInfo>)info {
  (void)info;
  if (cxx)
    cxx->sendLeave();
}

- (NSDragOperation)draggingSession:(NSDraggingSession*)session
    sourceOperationMaskForDraggingContext:(NSDraggingContext)context {
  (void)session;
  if (cxx && context == NSDraggingContextWithinApplication)
    return NSDragOperationCopy;
  return NSDragOperationNone;
}

- (NSDragOperation)draggingSourceOperationMaskForLocal:(BOOL)isLocal {
  if (cxx && isLocal)
    return NSDragOperationCopy;
  return NSDragOperationNone;
}

@end
