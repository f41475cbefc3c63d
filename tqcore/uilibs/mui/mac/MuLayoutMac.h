// mui::MuLayoutMac: the Cocoa back-end of a box layout, a flipped view that
// holds the children's views; the arithmetic is mui::MuLayout's. It lays
// its children out again whenever its view's frame changes, and its mouse
// events reach the element's mouse callback. Objective-C++ only; main
// thread.
#pragma once

#import <AppKit/NSView.h>

#include <memory>

#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"
#include "tqcore/uilibs/ui/mac/MouseHandlerMac.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/ViewNotify.h"

// A flipped view whose mouse events go to a mouse handler first.
@interface NSViewWithHandlerOC : MouseRoutedViewOC {
@public
  ui::MouseHandlerMac* cxx;  // not owned; null once the owner is gone
}
@end

namespace mui {

class MuLayoutMac : public MuLayout, public ui::ViewNotify {
public:
  // orientation: 0 vertical, 1 horizontal.
  MuLayoutMac(MuContainer* parent, const char* id, int orientation);
  ~MuLayoutMac() override;

  // The creator of muLayoutFactory.
  static MuLayout* create(MuContainer* parent, const char* id, int orientation);

  // The layout pass, then the view is drawn again.
  void relayout() override;
  // The generic operation, then the child's view (when it has one) becomes
  // a subview, then the layout pass.
  void addChild(MuElement* element) override;
  // The child's view leaves the view, the generic operation deletes the
  // child, then the layout pass. Other elements are ignored.
  void removeChild(MuElement* element) override;
  void viewFrameChanged(NSView* view) override;

  NSView* layoutView() const { return view_.get(); }
  ui::MouseHandlerMac& mouseHandler() { return *mouseHandler_; }

private:
  ui::RetainPtr<NSViewWithHandlerOC> view_;
  std::unique_ptr<ui::ViewNotifyCxx> notifier_;
  std::unique_ptr<ui::MouseHandlerMac> mouseHandler_;
};

}  // namespace mui
