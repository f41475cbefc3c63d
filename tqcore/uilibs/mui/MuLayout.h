// mui::MuLayout: arranges its children in one column (vertical) or one row
// (horizontal). Each child's sizing says how much room it takes along the
// axis (its preferred size, a fixed size or a weighted share of what is
// left) and how it sits across the axis (filling, or at its preferred
// breadth at the start, the end or the centre). Every size question asks
// the children, carrying the room available in the other dimension; the
// back-end only supplies the view.
#pragma once

#include <memory>
#include <vector>

#include "tqcore/uilibs/mui/MuContainer.h"

namespace mui {

class MuLayout : public MuContainer {
public:
  enum Orientation : uint32_t { Vertical = 0, Horizontal = 1 };
  // Sizing flags: the kind in bits 0 to 3, the alignment in bits 4 to 7.
  enum SpecFlags : uint32_t {
    Natural = 0x0,
    Fixed = 0x1,
    Stretch = 0x2,
    AlignFill = 0x00,
    AlignStart = 0x10,
    AlignEnd = 0x20,
    AlignCentre = 0x30,
  };

  struct ChildSpec {
    uint32_t flags = 0;
    // Natural: the last measured size; fixed: pixels; stretch: the weight.
    int32_t size = 1;
  };

  // spacing starts as the spacing metric.
  MuLayout(MuContainer* parent, const char* id, uint32_t orientation);
  // Deletes the children from the last to the first.
  ~MuLayout() override;

  // The generic create function ("muLayoutFactory"); adds the layout to parent.
  static MuLayout* create(MuContainer* parent, const char* id, int orientation);

  // The element's setSize, then the layout pass.
  void setSize(Size size) override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  // "layout".
  const char* getTypeName() const override;
  // The base lines, then "element Layout" and "type Vertical" or "type Horizontal".
  plat::String getStateText() const override;
  // Reports each visible child that ends past the layout's length ("Overflowing
  // V layout by %d units"), then checks the children.
  void checkLayout(MuLayoutCheckObserver& checker) override;
  MuElement* getChild(int index) const override;
  int getChildCount() const override;
  // Appends element with the default flags and size 1; null is the fatal
  // assertion "element".
  void addChild(MuElement* element) override;
  // Removes and deletes the child; other elements are ignored.
  void removeChild(MuElement* element) override;
  // The layout pass over the visible children.
  void layoutChildren() override;
  void deleteChildren() override;

  // Replaces element's sizing; a non-child is the fatal assertion
  // "i != children.end()" naming both paths.
  virtual void setChildSpec(MuElement* element, uint32_t flags, int size);
  // The back-end restacks its views; nothing here.
  virtual void orderChanged();

  // Where for moveChild.
  enum Where { MoveFront = 0, MoveEnd = 1, MoveBefore = 2, MoveAfter = 3 };
  // Moves the child (keeping its sizing) to the front, the end, or just before
  // or after reference (a non-child reference means the end), then
  // orderChanged and the layout pass. A non-child element is the fatal
  // assertion "i != children.end()".
  void moveChild(MuElement* element, int where, MuElement* reference);
  // Appends a spacer of sectionGap - spacing pixels with a fixed sizing; with
  // stretchAfter, children added later stretch with weight 1.
  void addSectionGap(bool stretchAfter);

  uint32_t getOrientation() const { return orientation; }
  int getSpacing() const { return spacing; }
  void setSpacing(int spacing) { this->spacing = spacing; }
  uint32_t getDefaultFlags() const { return defaultFlags; }
  void setDefaultFlags(uint32_t flags) { defaultFlags = flags; }
  // The sizing of a child, or null.
  const ChildSpec* getChildSpec(const MuElement* element) const;

private:
  struct Child {
    std::unique_ptr<MuElement> element;
    ChildSpec sizing;
  };

  bool vertical() const { return orientation == Vertical; }
  // The preferred size along the axis, given the breadth across.
  int preferredAlong(int across) const;
  // The preferred breadth across the axis, given the length along.
  int preferredAcross(int along) const;
  int childAlong(const MuElement* child, int across) const;
  int childAcross(const MuElement* child, int along) const;
  int visibleCount() const;
  std::vector<Child>::iterator find(const MuElement* element);
  // find() of a child that must be there: anything else is the fatal
  // assertion "Element '%s' is not a child of '%s'".
  std::vector<Child>::iterator findChild(MuElement* element);

  uint32_t orientation;
  int spacing;
  uint32_t defaultFlags = 0;
  std::vector<Child> children;
};

}  // namespace mui
