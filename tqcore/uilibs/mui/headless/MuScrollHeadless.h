// mui::MuScrollHeadless: the scroll view of the headless back-end: a border
// of 1 px with style 0x4, scrollers of 15 px. Each layout gives the child
// the content size of mui::MuScroll::computeViewport and keeps which bars
// are shown; scrolling keeps the visible origin.
#pragma once

#include "tqcore/uilibs/mui/MuScroll.h"

namespace mui {

class MuScrollHeadless : public MuScroll {
public:
  MuScrollHeadless(MuContainer* parent, const char* id, int style);

  // The single child's own, then lays out again.
  void addChild(MuElement* element) override;
  // The child goes; the view stays empty.
  void removeChild(MuElement* element) override;
  // Sizes the child by computeViewport; nothing without a child.
  void layoutChildren() override;
  // "scroll".
  const char* getTypeName() const override;

  Point getVisibleRect() const override { return origin; }
  void scrollTo(Point point) override { origin = point; }
  Size getBorderSize() const override;
  int getHorizontalScrollerHeight() const override { return 15; }
  int getVerticalScrollerWidth() const override { return 15; }

  bool hasHorizontalBar() const { return horizontalBar; }
  bool hasVerticalBar() const { return verticalBar; }

private:
  Point origin;
  bool horizontalBar = false;
  bool verticalBar = false;
};

}  // namespace mui
