/*
 * Lays out a single-child scrolling view. The preferred sizes are the child's size plus the chrome
 * (border and scroll bars), capped by maxSize. computeViewport decides which bars are needed by
 * chaining fitVertical, fitHorizontal and fitVertical again, each shrinking the visible size and
 * adjusting the content size. Bar and border sizes come from virtuals that answer 0 here, so the
 * back-end supplies the real figures.
 */
#include "tqcore/uilibs/mui/MuScroll.h"

#include <algorithm>

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

namespace {

// Passed as the child's cross size along a scrolling axis, so that the child measures itself
// without the viewport's limit.
const int Unbounded = 0x3FFFFFFF;

}  // namespace

MuScroll::MuScroll(MuContainer* parent, const char* id, int style)
    : MuContainerSingle(parent, id), style(style) {
  // Starting at the largest int means the std::min in the preferred sizes changes nothing until
  // setMaxContentSize lowers it.
  maxSize.width = 0x7FFFFFFF;
  maxSize.height = 0x7FFFFFFF;
}

MuScroll* MuScroll::create(MuContainer* parent, const char* id, int style) {
  MuScroll* scroll = MUI_FACTORY_CALL(muScrollFactory, parent, id, style);
  parent->addChild(scroll);
  return scroll;
}

Point MuScroll::getVisibleRect() const { return Point(); }

void MuScroll::scrollTo(Point) {}

void MuScroll::setMaxContentSize(Size size) { maxSize = size; }

Size MuScroll::getBorderSize() const { return Size(); }

int MuScroll::getHorizontalScrollerHeight() const { return 0; }

int MuScroll::getVerticalScrollerWidth() const { return 0; }

// With Border | ScrollVertical, a border of 2 x 3 and a vertical scroller 15 wide, the chrome is 4
// + 15 = 19 wide and 6 high.
Size MuScroll::getChromeSize() const {
  Size chrome;
  if (style & Border) {
    Size border = getBorderSize();
    chrome.width += 2 * border.width;
    chrome.height += 2 * border.height;
  }
  if (style & ScrollHorizontal) chrome.height += getHorizontalScrollerHeight();
  if (style & ScrollVertical) chrome.width += getVerticalScrollerWidth();
  return chrome;
}

int MuScroll::getPreferredWidth(int height) const {
  Size chrome = getChromeSize();
  MuElement* child = getChild();
  int width = 0;
  if (child) {
    width = child->getPreferredWidth((style & ScrollVertical) ? Unbounded : height) -
            chrome.height;
  }
  return std::min(width + chrome.width, maxSize.width);
}

int MuScroll::getPreferredHeight(int width) const {
  Size chrome = getChromeSize();
  MuElement* child = getChild();
  int height = 0;
  if (child) {
    height = child->getPreferredHeight((style & ScrollHorizontal) ? Unbounded : width) -
             chrome.width;
  }
  return std::min(height + chrome.height, maxSize.height);
}

plat::String MuScroll::getStateText() const {
  plat::DString text;
  text.append(MuContainerSingle::getStateText().str());
  text.appendf("element Scroll\nstyle %d\n", style);
  return plat::String(text.str());
}

void MuScroll::fitVertical(bool& needed, bool keepWidth, Size& size, Size& content) const {
  MuElement* child = getChild();
  // Once the bar is needed, later passes leave size alone, so the scroller's width is taken off
  // only once.
  if (needed || !child) return;
  if (child->getPreferredHeight(content.width) <= size.height) return;
  needed = true;
  size.width -= getVerticalScrollerWidth();
  if (!keepWidth) content.width = size.width;
  // The content is at least as tall as the visible area, so a child shorter than the viewport
  // still fills it.
  content.height = std::max(child->getPreferredHeight(content.width), size.height);
}

void MuScroll::fitHorizontal(bool& needed, bool keepHeight, Size& size, Size& content) const {
  MuElement* child = getChild();
  if (needed || !child) return;
  if (child->getPreferredWidth(content.height) <= size.width) return;
  needed = true;
  size.height -= getHorizontalScrollerHeight();
  if (!keepHeight) content.height = size.height;
  content.width = std::max(child->getPreferredWidth(content.height), size.width);
}

void MuScroll::computeViewport(Size& size, Size& content, bool* horizontal,
                               bool* vertical) const {
  // Content starts equal to the room and keeps that size along each axis that needs no bar.
  content = size;
  bool needH = false;
  bool needV = false;
  if (getChild()) {
    if (style & ScrollVertical) fitVertical(needV, false, size, content);
    if (style & ScrollHorizontal) fitHorizontal(needH, needV, size, content);
    // The horizontal bar may have taken the height the child needed.
    if (style & ScrollVertical) fitVertical(needV, needH, size, content);
  }
  if (horizontal) *horizontal = needH;
  if (vertical) *vertical = needV;
}

bool MuScroll::computeChildViewport(Size& content, bool* horizontal, bool* vertical) const {
  if (!getChild()) return false;
  // getSize covers the whole view, so the border is removed on both sides before the viewport is
  // computed.
  Size room = getSize();
  if (style & Border) {
    Size border = getBorderSize();
    room.width -= 2 * border.width;
    room.height -= 2 * border.height;
  }
  computeViewport(room, content, horizontal, vertical);
  return true;
}

}  // namespace mui
