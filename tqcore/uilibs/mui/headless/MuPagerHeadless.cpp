/*
 * Lays out a headless pager's pages and reports its preferred size, both measured below a tab row
 * that only style 0 has. Adding or removing a page lays out again at once. layoutChildren runs
 * MuPager's own layout first, then gives every page the position (0, 0) and the pager's width with
 * the tab row's height taken off. The preferred sizes take the largest page over all pages.
 */
#include "tqcore/uilibs/mui/headless/MuPagerHeadless.h"

#include <algorithm>
#include <memory>

#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"

namespace mui {

MuPagerHeadless::MuPagerHeadless(MuContainer* parent, const char* id, int style)
    : MuPager(parent, id, style) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuPagerHeadless::addChild(MuElement* element) {
  MuPager::addChild(element);
  layoutChildren();
}

void MuPagerHeadless::removeChild(MuElement* element) {
  MuPager::removeChild(element);
  layoutChildren();
}

void MuPagerHeadless::layoutChildren() {
  MuPager::layoutChildren();
  Size size = getSize();
  // A pager shorter than its tab row gives its pages a height of 0, not a negative one: 20 px tall
  // with tabs gives max(0, 20 - 24) = 0.
  Size room{size.width, std::max(0, size.height - tabRow())};
  for (int i = 0; i < getChildCount(); i++) {
    MuElement* page = getChild(i);
    page->setPosition(Point());
    page->setSize(room);
  }
}

Point MuPagerHeadless::getChildOrigin() const { return Point{0, tabRow()}; }

int MuPagerHeadless::getPreferredWidth(int height) const {
  // Any negative height is passed on as -1. Otherwise each page is asked with the height left
  // below the tab row.
  int across = height < 0 ? -1 : std::max(0, height - tabRow());
  int width = 0;
  for (int i = 0; i < getChildCount(); i++) {
    width = std::max(width, getChild(i)->getPreferredWidth(across));
  }
  return width;
}

int MuPagerHeadless::getPreferredHeight(int width) const {
  int height = 0;
  for (int i = 0; i < getChildCount(); i++) {
    height = std::max(height, getChild(i)->getPreferredHeight(width));
  }
  // The tab row is added once, not once per page, so a pager without pages prefers just the tab
  // row (24 for style 0).
  return height + tabRow();
}

}  // namespace mui
