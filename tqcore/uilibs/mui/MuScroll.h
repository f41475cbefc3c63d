// mui::MuScroll: a container that shows its one child through a scrolling
// viewport. The scroll-bar decisions are made here (computeViewport); the
// back-end draws the bars and supplies their sizes.
#pragma once

#include "tqcore/uilibs/mui/MuContainerSingle.h"

namespace mui {

class MuScroll : public MuContainerSingle {
public:
  // Style bits.
  enum Style { ScrollVertical = 0x1, ScrollHorizontal = 0x2, Border = 0x4 };

  MuScroll(MuContainer* parent, const char* id, int style);

  // The generic create function ("muScrollFactory"); adds the view to parent.
  static MuScroll* create(MuContainer* parent, const char* id, int style);

  // The back-end's operations; here they do nothing and answer 0.
  // The visible origin of the content.
  virtual Point getVisibleRect() const;
  virtual void scrollTo(Point point);
  // Stores the largest preferred size the view reports.
  virtual void setMaxContentSize(Size size);
  // The border on one side.
  virtual Size getBorderSize() const;
  virtual int getHorizontalScrollerHeight() const;
  virtual int getVerticalScrollerWidth() const;
  // What border and bars take: twice the border with 0x4, the horizontal
  // scroller's height with 0x2, the vertical scroller's width with 0x1.
  virtual Size getChromeSize() const;

  // The child's preferred size for the room left by the chrome (unbounded
  // along a scrolling axis), plus the chrome, at most the maximum size.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  // The base lines, then "element Scroll" and "style %d".
  plat::String getStateText() const override;

  // Turns size (the room inside the border) into the visible area and gives
  // the child's size in content; horizontal and vertical (either may be
  // null) tell whether each bar is needed. Without a child: no bars and a
  // content as large as size.
  void computeViewport(Size& size, Size& content, bool* horizontal, bool* vertical) const;
  // computeViewport for the scroll's own size less the border (with 0x4):
  // the child's size in content and the bars needed. Without a child it
  // answers false and leaves them alone.
  bool computeChildViewport(Size& content, bool* horizontal, bool* vertical) const;
  // One vertical (or horizontal) step of computeViewport: when the child is
  // too tall (wide) for size, needed is set, the bar is taken from size and,
  // unless keep is true, the content's width (height) follows; skipped when
  // needed is already set.
  void fitVertical(bool& needed, bool keepWidth, Size& size, Size& content) const;
  void fitHorizontal(bool& needed, bool keepHeight, Size& size, Size& content) const;

  int getStyle() const { return style; }
  Size getMaxSize() const { return maxSize; }

private:
  int style;
  Size maxSize;
};

}  // namespace mui
