/*
 * Keeps focus per element tree in a static table that maps each tree's root to the platform object
 * holding the focus. setFocus overwrites the root's entry, hasFocus compares that entry with
 * itself, and the destructor drops entries that name this object or have its element as root.
 * repaint keeps a count and the bounding box of the non-empty rectangles. Preferred sizes are
 * those of one space in the element's text style.
 */
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"

#include <algorithm>
#include <map>

#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/headless/HeadlessText.h"

namespace mui {

namespace {

// The focused element's platform object of each tree, by the tree's root.
std::map<const MuElement*, MuCommonHeadless*>& focusByRoot() {
  // A function-local static, created on first use.
  static std::map<const MuElement*, MuCommonHeadless*> table;
  return table;
}

// Climbs the parents to the top; an element without a parent is its own root. element must not be
// null.
const MuElement* rootOf(const MuElement* element) {
  while (element->getParent()) element = element->getParent();
  return element;
}

}  // namespace

MuCommonHeadless::MuCommonHeadless(MuElement* element, bool visible)
    : element(element), visible(visible) {}

MuCommonHeadless::~MuCommonHeadless() {
  // The element is being destroyed: no tree may keep pointing here, and a
  // root that goes takes its entry along.
  std::map<const MuElement*, MuCommonHeadless*>& table = focusByRoot();
  // erase returns the next iterator, so the loop stays valid while removing entries.
  for (auto i = table.begin(); i != table.end();) {
    if (i->second == this || i->first == element) {
      i = table.erase(i);
    } else {
      ++i;
    }
  }
}

// Keyed by the root at the time of the call. hasFocus looks the root up again, so an element moved
// to another tree is not focused there.
void MuCommonHeadless::setFocus() { focusByRoot()[rootOf(element)] = this; }

bool MuCommonHeadless::hasFocus() const {
  const std::map<const MuElement*, MuCommonHeadless*>& table = focusByRoot();
  auto i = table.find(rootOf(element));
  return i != table.end() && i->second == this;
}

int MuCommonHeadless::getPreferredWidth(int) const {
  return headless::measureText(" ", -1, headless::textSizeOf(*element)).width;
}

int MuCommonHeadless::getPreferredHeight(int width) const {
  return headless::measureText(" ", width, headless::textSizeOf(*element)).height;
}

// The count includes empty rectangles. The area grows to the bounding box: (0,0,10,10) then
// (5,5,20,8) gives (0,0,20,10).
void MuCommonHeadless::repaint(const Rect& rect) {
  repaintCount++;
  if (rect.isEmpty()) return;
  if (repaintArea.isEmpty()) {
    repaintArea = rect;
    return;
  }
  repaintArea.left = std::min(repaintArea.left, rect.left);
  repaintArea.top = std::min(repaintArea.top, rect.top);
  repaintArea.right = std::max(repaintArea.right, rect.right);
  repaintArea.bottom = std::max(repaintArea.bottom, rect.bottom);
}

// Null for a null element, or for one whose platform object is not headless.
MuCommonHeadless* MuCommonHeadless::of(const MuElement* element) {
  return element ? dynamic_cast<MuCommonHeadless*>(element->getCommon()) : nullptr;
}

}  // namespace mui
