// mui::MuScrollMac: the Cocoa back-end of mui::MuScroll, an NSScrollView
// whose document view is the child's view. The generic scroll decides the
// bars (computeViewport); this class sets them, sizes the child on every
// frame change, and measures border and scrollers from NSScrollView's
// frame-for-content arithmetic. Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSScrollView.h>

#include "tqcore/uilibs/mui/MuScroll.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/ViewNotify.h"

#include <memory>

namespace mui {

class MuScrollMac : public MuScroll, private ui::ViewNotify {
public:
  // style: MuScroll's bits; Border gives the view a bezel.
  MuScrollMac(MuContainer* parent, const char* id, int style);
  ~MuScrollMac() override;

  // The muScrollFactory creator.
  static MuScroll* create(MuContainer* parent, const char* id, int style);

  // Draws the background of the style (else "contentBg").
  void applyStyle() override;
  // The single child's own; its view becomes the document view, then a layout.
  void addChild(MuElement* element) override;
  // The document view goes first, then the child.
  void removeChild(MuElement* element) override;
  void deleteChildren() override;
  // Minus the scrolled origin of the content (y counted top-down).
  Point getChildOrigin() const override;
  // Sizes the child by computeViewport and shows the bars it asks for;
  // nothing without a child.
  void layoutChildren() override;
  // "scroll".
  const char* getTypeName() const override;

  Point getVisibleRect() const override;
  void scrollTo(Point point) override;
  Size getBorderSize() const override;
  int getHorizontalScrollerHeight() const override;
  int getVerticalScrollerWidth() const override;

  NSScrollView* getScrollView() const { return scrollView_.get(); }

private:
  void viewFrameChanged(NSView* view) override;

  ui::RetainPtr<NSScrollView> scrollView_;
  NSView* documentView_ = nil;  // the child's, not owned
  std::unique_ptr<ui::ViewNotifyCxx> notifier_;
};

}  // namespace mui
