/*
 * Implements the one-axis layout. The children are owned in a vector of Child entries, each
 * pairing an element with its sizing. vertical() maps width and height onto along and across, so
 * one body of code serves both orientations. The preferred-size queries measure the visible
 * children without changing them, while layoutChildren gives each visible child a position and
 * size from the layout's current size; setSize and moveChild run it. Hidden children keep their
 * entries and sizings but take no room and add no spacing.
 */
#include "tqcore/uilibs/mui/MuLayout.h"

#include <algorithm>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

namespace {

// A kind other than natural, fixed or stretch gets no length along the axis.
const uint32_t KindMask = 0xF;
const uint32_t AlignMask = 0xF0;

}  // namespace

MuLayout::MuLayout(MuContainer* parent, const char* id, uint32_t orientation)
    : MuContainer(parent, id), orientation(orientation), spacing(Mui::metrics().spacing) {}

MuLayout::~MuLayout() { deleteChildren(); }

MuLayout* MuLayout::create(MuContainer* parent, const char* id, int orientation) {
  MuLayout* layout = MUI_FACTORY_CALL(muLayoutFactory, parent, id, orientation);
  parent->addChild(layout);
  return layout;
}

void MuLayout::setSize(Size size) {
  MuElement::setSize(size);
  layoutChildren();
}

int MuLayout::childAlong(const MuElement* child, int across) const {
  return vertical() ? child->getPreferredHeight(across) : child->getPreferredWidth(across);
}

int MuLayout::childAcross(const MuElement* child, int along) const {
  return vertical() ? child->getPreferredWidth(along) : child->getPreferredHeight(along);
}

int MuLayout::visibleCount() const {
  int n = 0;
  for (const Child& child : children) {
    if (child.element->isVisible()) n++;
  }
  return n;
}

// Stretch children are given about their preferred length: perWeight is the largest preferred
// length per unit of weight (truncated), multiplied by the total weight. With weights 1 and 2 and
// preferred lengths 30 and 40, the shares are 30 and 20, so stretch adds 3 × 30 = 90. A weight of
// 0 adds nothing, and n - 1 spacings go between the visible children.
int MuLayout::preferredAlong(int across) const {
  int n = visibleCount();
  if (n == 0) return 0;
  int sum = 0;
  int totalWeight = 0;
  int perWeight = 0;
  for (const Child& child : children) {
    if (!child.element->isVisible()) continue;
    switch (child.sizing.flags & KindMask) {
      case Natural:
        sum += childAlong(child.element.get(), across);
        break;
      case Fixed:
        sum += child.sizing.size;
        break;
      case Stretch: {
        int weight = child.sizing.size;
        totalWeight += weight;
        int share = weight ? childAlong(child.element.get(), across) / weight : 0;
        perWeight = std::max(perWeight, share);
        break;
      }
      default:
        break;
    }
  }
  return sum + totalWeight * perWeight + spacing * (n - 1);
}

// Non-stretch children are measured first, and a natural one is measured at its preferred length
// for a breadth of 0. Stretch children then get their weighted share of what along leaves after
// those lengths and the spacings. With along 100, 40 used, three visible children and spacing 5,
// room is 50, so a weight-1 child out of a total weight of 2 is measured at 25.
int MuLayout::preferredAcross(int along) const {
  int n = visibleCount();
  int largest = 0;
  int used = 0;
  int totalWeight = 0;
  for (const Child& child : children) {
    if (!child.element->isVisible()) continue;
    uint32_t kind = child.sizing.flags & KindMask;
    if (kind == Stretch) {
      totalWeight += child.sizing.size;
      continue;
    }
    int length = 0;
    if (kind == Natural) {
      length = childAlong(child.element.get(), 0);
    } else if (kind == Fixed) {
      length = child.sizing.size;
    }
    largest = std::max(largest, childAcross(child.element.get(), length));
    used += length;
  }
  if (totalWeight == 0) return largest;
  int room = along - used - spacing * (n - 1);
  for (const Child& child : children) {
    if (!child.element->isVisible() || (child.sizing.flags & KindMask) != Stretch) continue;
    int length = child.sizing.size * room / totalWeight;
    largest = std::max(largest, childAcross(child.element.get(), length));
  }
  return largest;
}

int MuLayout::getPreferredWidth(int height) const {
  if (orientation > Horizontal) return 0;
  return vertical() ? preferredAcross(height) : preferredAlong(height);
}

int MuLayout::getPreferredHeight(int width) const {
  if (orientation > Horizontal) return 0;
  return vertical() ? preferredAlong(width) : preferredAcross(width);
}

const char* MuLayout::getTypeName() const { return "layout"; }

plat::String MuLayout::getStateText() const {
  plat::DString text;
  text.append(MuContainer::getStateText().str());
  text.appendf("element Layout\ntype %s\n", vertical() ? "Vertical" : "Horizontal");
  return plat::String(text.str());
}

// Positions are recomputed from the children's sizes plus spacing, not read from the children. In
// a 100-high vertical layout with spacing 8, children 60 and 40 high end at 108, so the second is
// reported as overflowing by 8 units.
void MuLayout::checkLayout(MuLayoutCheckObserver& checker) {
  Size own = getSize();
  int length = vertical() ? own.height : own.width;
  int pos = 0;
  for (const Child& child : children) {
    MuElement* element = child.element.get();
    if (!element->isVisible()) continue;
    Size size = element->getSize();
    int end = pos + (vertical() ? size.height : size.width);
    if (end > length) {
      plat::DString message;
      message.appendf(vertical() ? "Overflowing V layout by %d units"
                                 : "Overflowing H layout by %d units",
                      end - length);
      checker.report(element, message.str());
    }
    pos = end + spacing;
  }
  MuContainer::checkLayout(checker);
}

MuElement* MuLayout::getChild(int index) const {
  int count = int(children.size());
  // A negative index counts from the end: with three children, -1 is the last, and -4 is out of
  // range and gives null.
  if (index < 0) index += count;
  if (index < 0 || index >= count) return nullptr;
  return children[size_t(index)].element.get();
}

int MuLayout::getChildCount() const { return int(children.size()); }

void MuLayout::addChild(MuElement* element) {
  PLAT_ASSERT(element);
  Child child;
  child.element.reset(element);
  child.sizing.flags = defaultFlags;
  child.sizing.size = 1;
  children.push_back(std::move(child));
}

std::vector<MuLayout::Child>::iterator MuLayout::find(const MuElement* element) {
  return std::find_if(children.begin(), children.end(),
                      [element](const Child& child) { return child.element.get() == element; });
}

std::vector<MuLayout::Child>::iterator MuLayout::findChild(MuElement* element) {
  auto i = find(element);
  if (i == children.end()) {
    plat::String childPath = element ? element->getPath() : plat::String();
    plat::String ownPath = getPath();
    plat::assertionFailed(PLAT_ASSERTION("i != children.end()")
                              .appendf("Element '%s' is not a child of '%s'", childPath.str(),
                                       ownPath.str()));
  }
  return i;
}

void MuLayout::removeChild(MuElement* element) {
  auto i = find(element);
  if (i == children.end()) return;
  // The element is moved out before its entry is erased, so it is deleted when gone leaves scope,
  // after the vector no longer holds it.
  std::unique_ptr<MuElement> gone = std::move(i->element);
  children.erase(i);
}

void MuLayout::layoutChildren() {
  if (orientation > Horizontal) return;
  Size own = getSize();
  int length = vertical() ? own.height : own.width;
  int breadth = vertical() ? own.width : own.height;

  int n = 0;
  int used = 0;
  int totalWeight = 0;
  for (Child& child : children) {
    if (!child.element->isVisible()) continue;
    n++;
    uint32_t kind = child.sizing.flags & KindMask;
    if (kind == Natural) {
      // The measured length is written back into the natural child's sizing, overwriting its size
      // field on every pass.
      child.sizing.size = childAlong(child.element.get(), breadth);
      used += child.sizing.size;
    } else if (kind == Fixed) {
      used += child.sizing.size;
    } else if (kind == Stretch) {
      totalWeight += child.sizing.size;
    }
  }
  // Free room is clamped at 0, so when the fixed and natural children already fill the length,
  // stretch children get no length.
  int free = std::max(0, length - spacing * (n - 1) - used);

  int pos = 0;
  for (Child& child : children) {
    MuElement* element = child.element.get();
    if (!element->isVisible()) continue;
    uint32_t kind = child.sizing.flags & KindMask;
    int along = child.sizing.size;
    // Shares truncate: 100 free pixels over weights 1 and 2 give 33 and 66, leaving one pixel
    // unused at the end.
    if (kind == Stretch) along = totalWeight ? child.sizing.size * free / totalWeight : 0;
    else if (kind != Natural && kind != Fixed) along = 0;

    int across = breadth;
    int offset = 0;
    uint32_t align = child.sizing.flags & AlignMask;
    // A non-fill child takes its preferred breadth only when that is smaller than the layout's;
    // otherwise it fills. Start, and any unknown alignment, sit at offset 0; with breadth 100 and
    // preferred 40, centre gives offset 30 and end gives 60.
    if (align != AlignFill) {
      int preferred = childAcross(element, along);
      if (breadth - preferred > 0) {
        across = preferred;
        if (align == AlignEnd) offset = breadth - preferred;
        else if (align == AlignCentre) offset = (breadth - preferred) / 2;
      }
    }
    if (vertical()) {
      element->setPosition(Point{offset, pos});
      element->setSize(Size{across, along});
    } else {
      element->setPosition(Point{pos, offset});
      element->setSize(Size{along, across});
    }
    pos += along + spacing;
  }
}

void MuLayout::deleteChildren() {
  while (!children.empty()) {
    // Children are deleted from the last to the first, each one after its entry has been popped.
    std::unique_ptr<MuElement> gone = std::move(children.back().element);
    children.pop_back();
  }
}

void MuLayout::setChildSpec(MuElement* element, uint32_t flags, int size) {
  auto i = findChild(element);
  i->sizing.flags = flags;
  i->sizing.size = size;
}

void MuLayout::orderChanged() {}

void MuLayout::moveChild(MuElement* element, int where, MuElement* reference) {
  // The element is taken out before reference is looked up, so a reference equal to element is not
  // found and the child goes to the end. MoveEnd and any unknown where also mean the end.
  auto i = findChild(element);
  Child moving = std::move(*i);
  children.erase(i);
  auto at = children.end();
  if (where == MoveFront) {
    at = children.begin();
  } else if (where == MoveBefore || where == MoveAfter) {
    auto r = find(reference);
    if (r != children.end()) at = where == MoveBefore ? r : r + 1;
  }
  children.insert(at, std::move(moving));
  orderChanged();
  layoutChildren();
}

void MuLayout::addSectionGap(bool stretchAfter) {
  const Mui::Metrics& m = Mui::metrics();
  MuSpacer* gap = MuSpacer::create(this, 0, 0);
  // setChildSpec needs the spacer to be a child already, otherwise it is the fatal assertion. With
  // sectionGap 16 and spacing 6, the spacer is 10 pixels. stretchAfter sets defaultFlags to plain
  // Stretch, which drops any alignment set before.
  setChildSpec(gap, Fixed, m.sectionGap - m.spacing);
  if (stretchAfter) defaultFlags = Stretch;
}

const MuLayout::ChildSpec* MuLayout::getChildSpec(const MuElement* element) const {
  for (const Child& child : children) {
    if (child.element.get() == element) return &child.sizing;
  }
  return nullptr;
}

}  // namespace mui
