/*
 * Arranges panes along one axis, separated by dividers of the back-end's thickness. Each Pane owns
 * its element and keeps a minimum size and a current size. Adding, removing and resizing panes all
 * end in layoutChildren, which writes each visible element's size and position. mouseEvent runs
 * the drag: hitTest picks a divider, button down records the start, moves resize via moveDivider,
 * and button up ends the drag.
 */
#include "tqcore/uilibs/mui/MuSplitter.h"

#include <algorithm>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuSplitter::MuSplitter(MuContainer* parent, const char* id, bool vertical, int style,
                       uint32_t flags)
    : MuContainer(parent, id), vertical(vertical ? 1 : 0), style(style), flags(int32_t(flags)) {}

MuSplitter::~MuSplitter() { deleteChildren(); }

MuSplitter* MuSplitter::create(MuContainer* parent, const char* id, bool vertical, int style,
                               uint32_t flags) {
  MuSplitter* splitter = MUI_FACTORY_CALL(muSplitterFactory, parent, id, vertical, style, flags);
  parent->addChild(splitter);
  return splitter;
}

void MuSplitter::setPaneVisible(bool visible, int index) {
  if (!validPane(index)) return;
  children[size_t(index)].element->setVisible(visible);
  layoutChildren();
}

void MuSplitter::beginDrag() {}

void MuSplitter::endDrag() {}

void MuSplitter::pointerMoved(Point) {}

MuElement* MuSplitter::getChild(int index) const {
  int count = int(children.size());
  // With 3 panes, index -1 becomes 2 and index -4 becomes -1, which gives null.
  if (index < 0) index += count;
  return validPane(index) ? children[size_t(index)].element.get() : nullptr;
}

int MuSplitter::getChildCount() const { return int(children.size()); }

int MuSplitter::preferredLength(const MuElement& element) const {
  Size own = getSize();
  // The cross size is the splitter's own width for vertical stacking and its height otherwise.
  return vertical ? element.getPreferredHeight(own.width) : element.getPreferredWidth(own.height);
}

int MuSplitter::lengthOf(const MuElement& element) const {
  Size size = element.getSize();
  return vertical ? size.height : size.width;
}

int MuSplitter::positionOf(const MuElement& element) const {
  Point position = element.getPosition();
  return vertical ? position.y : position.x;
}

void MuSplitter::addChild(MuElement* element) {
  PLAT_ASSERT(element);
  children.push_back(Pane());
  Pane& pane = children.back();
  pane.element.reset(element);
  int length = preferredLength(*element);
  pane.minSize = length;
  // A negative preferred length is kept as the minimum, while the size becomes -1.
  pane.size = length < 0 ? -1 : length;
  for (int i = 0; i < 2; i++) {
    notifyObservers(this, NotifyChanged);
    layoutChildren();
  }
}

void MuSplitter::removeChild(MuElement* element) {
  auto i = std::find_if(children.begin(), children.end(),
                        [element](const Pane& pane) { return pane.element.get() == element; });
  if (i != children.end()) {
    // The element is moved out first, so it is destroyed at the end of the block, after its pane
    // has left children.
    std::unique_ptr<MuElement> gone = std::move(i->element);
    children.erase(i);
  }
  notifyObservers(this, NotifyChanged);
  layoutChildren();
}

void MuSplitter::layoutChanged() {
  for (size_t i = 0; i < children.size(); i++) {
    Pane& pane = children[i];
    pane.minSize = preferredLength(*pane.element);
    // Sizes only grow here; a pane already larger than its new minimum keeps its size.
    pane.size = std::max(pane.size, pane.minSize);
    notifyObservers(this, NotifyChanged);
    layoutChildren();
  }
  layoutChildren();
  if (MuContainer* parent = getParent()) parent->layoutChanged();
}

// The visible panes get their sizes one after another; the last visible one
// takes what remains. When the minimum sizes fit (and flags is 0), a pane
// that would crowd out the minimums of the panes after it shrinks, at most
// to its own minimum, and keeps that size.
void MuSplitter::layoutChildren() {
  Size own = getSize();
  int total = vertical ? own.height : own.width;
  int thickness = getDividerThickness();
  int last = -1;
  int visibleMin = 0;
  int visibleCount = 0;
  for (size_t i = 0; i < children.size(); i++) {
    if (!children[i].element->isVisible()) continue;
    last = int(i);
    visibleMin += children[i].minSize;
    visibleCount++;
  }
  // With a total of 300, a thickness of 4 and visible minimums of 50 and 100, 150 + 8 <= 300, so
  // shrinking is on.
  bool shrink = flags == 0 && visibleMin + thickness * visibleCount <= total;
  int pos = 0;
  for (size_t i = 0; i < children.size(); i++) {
    Pane& pane = children[i];
    if (!pane.element->isVisible()) continue;
    // The last visible pane ignores its stored size and takes everything after pos.
    int length = int(i) == last ? total - pos : pane.size;
    if (shrink) {
      int rest = 0;
      int after = 0;
      for (size_t j = i + 1; j < children.size(); j++) {
        if (!children[j].element->isVisible()) continue;
        rest += children[j].minSize;
        after++;
      }
      // Take pane 0 with size 250 and the pane after it with minimum 100: room = 300 - 0 - 100 - 4
      // = 196. The length becomes max(196, 50) = 196, pane 1 starts at 200, and pane 1 takes 100.
      int room = total - pos - rest - thickness * after;
      if (room < length) {
        length = std::max(room, pane.minSize);
        // The shrunken size is stored, so later layouts start from it rather than from the old
        // size.
        pane.size = length;
        notifyObservers(this, NotifyChanged);
      }
    }
    if (vertical) {
      pane.element->setSize(Size{own.width, length});
      pane.element->setPosition(Point{0, pos});
    } else {
      pane.element->setSize(Size{length, own.height});
      pane.element->setPosition(Point{pos, 0});
    }
    // The divider thickness is added after every visible pane, including the last.
    pos += length + thickness;
  }
}

void MuSplitter::deleteChildren() {
  while (!children.empty()) {
    std::unique_ptr<MuElement> gone = std::move(children.back().element);
    children.pop_back();
  }
}

int MuSplitter::getPreferredWidth(int height) const {
  if (children.empty()) return 0;
  // Every pane counts toward the dividers, hidden ones included: 3 panes with a thickness of 4
  // give 8.
  int dividers = getDividerThickness() * (int(children.size()) - 1);
  int result = 0;
  for (const Pane& pane : children) {
    if (vertical) {
      // Across the axis, each pane is measured with a cross size of -1 and the largest result is
      // kept.
      result = std::max(result, pane.element->getPreferredWidth(-1));
    } else {
      result += flags ? pane.size : pane.minSize;
    }
  }
  (void) height;
  return result + dividers;
}

int MuSplitter::getPreferredHeight(int width) const {
  if (children.empty()) return 0;
  int dividers = getDividerThickness() * (int(children.size()) - 1);
  int result = 0;
  for (const Pane& pane : children) {
    if (vertical) {
      result += flags ? pane.size : pane.minSize;
    } else {
      result = std::max(result, pane.element->getPreferredHeight(-1));
    }
  }
  (void) width;
  return result + dividers;
}

const char* MuSplitter::getTypeName() const { return "splitter"; }

plat::String MuSplitter::getStateText() const {
  plat::DString text;
  text.append(MuContainer::getStateText().str());
  text.append("element Splitter\n\n");
  return plat::String(text.str());
}

void MuSplitter::setPaneLimits(int index, int minimum, int size) {
  // An index out of range is ignored without notifying anyone.
  if (!validPane(index)) return;
  Pane& pane = children[size_t(index)];
  pane.minSize = minimum;
  pane.size = std::max(size, minimum);
  notifyObservers(this, NotifyChanged);
  layoutChildren();
}

void MuSplitter::setPaneSize(int size, int index) {
  if (!validPane(index)) return;
  Pane& pane = children[size_t(index)];
  // The layout runs before the notification here, whereas setPaneLimits notifies first.
  pane.size = std::max(size, pane.minSize);
  layoutChildren();
  notifyObservers(this, NotifyChanged);
}

void MuSplitter::checkDivider(int index) const {
  // There is one divider fewer than panes, so the last pane's index fails the second check.
  if (!(index >= 0)) plat::assertionFailed(PLAT_ASSERTION("index >= 0"));
  if (!(index < int(children.size()) - 1))
    plat::assertionFailed(PLAT_ASSERTION("index < (int)children.size() -1"));
}

int MuSplitter::getDividerPosition(int index) const {
  checkDivider(index);
  const MuElement& pane = *children[size_t(index)].element;
  // For a hidden pane, the divider starts at the pane's position, since no length is added.
  return positionOf(pane) + (pane.isVisible() ? lengthOf(pane) : 0);
}

int MuSplitter::getDividerSize(int index) const {
  if (!(index >= 0)) plat::assertionFailed(PLAT_ASSERTION("index >= 0"));
  if (!(index < int(children.size()) - 1))
    plat::assertionFailed(PLAT_ASSERTION("index < (int)children.size() - 1"));
  return children[size_t(index)].element->isVisible() ? getDividerThickness() : 0;
}

std::vector<int> MuSplitter::getDividerEnds() const {
  std::vector<int> ends;
  int sum = 0;
  for (int i = 0; i + 1 < int(children.size()); i++) {
    const Pane& pane = children[size_t(i)];
    // Take sizes 100 (visible), 80 (hidden) and 60 with a thickness of 4: the ends are 104, then
    // 104 again, because the hidden pane and its divider add 0.
    sum += (pane.element->isVisible() ? pane.size : 0) + getDividerSize(i);
    ends.push_back(sum);
  }
  return ends;
}

std::vector<int> MuSplitter::getPaneSizes() const {
  std::vector<int> sizes;
  for (const Pane& pane : children) sizes.push_back(pane.element->isVisible() ? pane.size : 0);
  return sizes;
}

int MuSplitter::previousVisiblePane(int index) const {
  // An index beyond the count is clamped, so index 5 with 3 panes starts the search at pane 2.
  for (int i = std::min(index, int(children.size())) - 1; i >= 0; i--) {
    if (children[size_t(i)].element->isVisible()) return i;
  }
  return -1;
}

int MuSplitter::hitTest(int c) const {
  if (children.size() < 2) return -1;
  for (int i = 0; i + 1 < int(children.size()); i++) {
    const MuElement& pane = *children[size_t(i)].element;
    const MuElement& next = *children[size_t(i) + 1].element;
    // Divider i is hit when c lies between the end of pane i and the start of pane i + 1. For pane
    // 0 at 0 with length 100 and the next pane at 104, c values 100 to 103 hit divider 0.
    if (positionOf(pane) + lengthOf(pane) <= c && positionOf(next) > c) return i;
  }
  return -1;
}

// A move while dragging: the dragged pane follows the pointer, at least its
// minimum. False when the size would not change.
bool MuSplitter::moveDivider(int c) {
  // The pane may have been removed during the drag.
  if (!validPane(divider)) return false;
  Pane& pane = children[size_t(divider)];
  // The new length is the size at button down plus the pointer's travel: 120 + (230 - 200) = 150.
  int length = c - dragStart + dragStartSize;
  // The comparison uses the length before clamping, so the minimum is applied only when a change
  // is kept.
  if (length == pane.size) return false;
  pane.size = std::max(length, pane.minSize);
  layoutChildren();
  notifyObservers(this, NotifyChanged);
  Size own = getSize();
  // The whole splitter area is repainted, because every divider after the moved one may shift.
  repaint(Rect{0, 0, own.width, own.height});
  return true;
}

bool MuSplitter::mouseEvent(const tqutil::MouseEvent& event) {
  int c = vertical ? event.y : event.x;
  // Outside a drag, each event except Leave recomputes the divider under the pointer. During a
  // drag, the divider pressed stays fixed.
  if (!dragging && event.code != tqutil::MouseEvent::Leave) divider = hitTest(c);
  switch (event.code) {
    case tqutil::MouseEvent::Move:
      if (divider < 0) return false;
      if (dragging) return moveDivider(c);
      pointerMoved(Point{event.x, event.y});
      return true;
    case tqutil::MouseEvent::ButtonDown:
      if (divider < 0 || dragging) return false;
      dragging = true;
      dragStart = c;
      // The start size comes from the pane's stored size, not from its element's current length.
      dragStartSize = children[size_t(divider)].size;
      beginDrag();
      return true;
    case tqutil::MouseEvent::ButtonUp:
      if (dragging) {
        endDrag();
        // The divider is cleared only after a real drag; ButtonUp answers true either way.
        divider = -1;
      }
      dragging = false;
      return true;
    default:
      return false;
  }
}

}  // namespace mui
