// ui::CustomView: the Cocoa view whose drawing, keys, focus and cursor its
// owner supplies through ui::CustomView::Callback (the progress bar and the
// splitter back-ends draw in one). Its mouse events go through a
// ui::MouseHandlerMac to the owner's tqutil::MouseCallback; drag and drop
// is off until enableDragDrop.
//   ui::CustomView view(this, this);
//   [parent addSubview:view.view()];
// The view (a CustomViewOC) is made with the frame (0, 0, 1, 1); it calls
// its owner only while the CustomView lives. Objective-C++ only; main
// thread.
#pragma once

#import <AppKit/NSDragging.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSView.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/tqutil/DragDropData.h"
#include "tqcore/base/tqutil/MouseCallback.h"
#include "tqcore/uilibs/ui/mac/DragDropMac.h"
#include "tqcore/uilibs/ui/mac/MouseHandlerMac.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

@class CustomViewOC;

namespace ui {

class CustomView : plat::NonCopyable {
public:
  class Callback {
  public:
    virtual ~Callback() {}
    virtual bool acceptsFirstResponder(CustomView*) { return true; }
    // The view became (gained) or stopped being first responder; the
    // answer is Cocoa's.
    virtual bool focusChanged(CustomView*, bool) { return true; }
    virtual bool isFlipped(CustomView*) { return true; }
    // Draw the part left..right (exclusive) × top..bottom (exclusive).
    virtual void draw(CustomView*, int32_t, int32_t, int32_t, int32_t) {}
    virtual void cancelOperation(CustomView*) {}
    // True when the key event was consumed; NSView handles the others.
    // Default: key downs go to keyDown.
    virtual bool keyEvent(CustomView* view, NSEvent* event);
    virtual bool keyDown(CustomView*, NSEvent*) { return false; }
    virtual void resetCursorRects(CustomView*) {}
  };

  // callback is not owned and must outlive this object; mouseCallback,
  // dragDropCallback and dragImages may be null (not owned).
  CustomView(Callback* callback, tqutil::MouseCallback* mouseCallback = nullptr,
             tqutil::DragDropCallback* dragDropCallback = nullptr,
             DragImageProvider* dragImages = nullptr);
  // Cancels the click timer, drops the drag controller and cuts the view's
  // way back before releasing it.
  ~CustomView();

  CustomViewOC* view() const { return view_.get(); }
  Callback* callback() const { return callback_; }
  MouseHandlerMac& mouseHandler() { return mouseHandler_; }
  DragDropMac* dragDrop() const { return dragDrop_.get(); }

  // Makes (or remakes) the drag controller: drags from the view carry
  // typeName, and drags carrying one of acceptedTypes may drop on it (the
  // view registers for their pasteboard types; none: an empty list).
  void enableDragDrop(const char* typeName, const std::vector<std::string>& acceptedTypes);

  // Has the callback draw the rect unless it is empty.
  void draw(int32_t left, int32_t top, int32_t right, int32_t bottom);

  // The end of a drag session that left or ended on the view: Leave to the
  // mouse callback at the view's position.
  void sendLeave();

private:
  RetainPtr<CustomViewOC> view_;
  Callback* callback_;
  tqutil::MouseCallback* mouseCallback_;
  tqutil::DragDropCallback* dragDropCallback_;
  DragImageProvider* dragImages_;
  std::unique_ptr<DragDropMac> dragDrop_;
  int32_t x_ = 0;
  int32_t y_ = 0;
  MouseHandlerMac mouseHandler_;
};

}  // namespace ui

@interface CustomViewOC : MouseRoutedViewOC <NSDraggingSource> {
@public
  ui::CustomView* cxx;  // not owned; may be null
}
// The older form GNUstep's drag asks: copy inside the application only.
- (NSDragOperation)draggingSourceOperationMaskForLocal:(BOOL)isLocal;
@end
