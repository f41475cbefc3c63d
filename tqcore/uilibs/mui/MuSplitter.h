// mui::MuSplitter: panes (child elements) one after another along an axis,
// with dividers between them that the user drags to change their sizes.
// The pane arithmetic, the drag state machine and the hit test live here;
// the back-end supplies the view, draws the dividers and answers their
// thickness. Divider i lies between pane i and pane i + 1. Created through
// the hook muSplitterFactory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tqcore/uilibs/mui/MuContainer.h"

namespace mui {

class MuSplitter : public MuContainer {
public:
  // vertical stacks the panes top to bottom; style is the back-end's
  // divider look; flags nonzero switches off the shrinking step of the
  // layout and makes preferred sizes use the panes' sizes instead of their
  // minimum sizes.
  MuSplitter(MuContainer* parent, const char* id, bool vertical, int style, uint32_t flags);
  // Deletes the panes from the last to the first.
  ~MuSplitter() override;

  // The generic create function ("muSplitterFactory"); adds it to parent.
  static MuSplitter* create(MuContainer* parent, const char* id, bool vertical, int style,
                            uint32_t flags);

  // The back-end's divider thickness.
  virtual int getDividerThickness() const = 0;
  // The pane element's setVisible, then layoutChildren. An index without a
  // pane is ignored.
  virtual void setPaneVisible(bool visible, int index);
  // A divider drag starts or ends; nothing here.
  virtual void beginDrag();
  virtual void endDrag();
  // The pointer moved over the splitter while no drag runs; nothing here.
  virtual void pointerMoved(Point point);

  // The pane element; negative indices count from the end; null out of range.
  MuElement* getChild(int index) const override;
  int getChildCount() const override;
  // Appends a pane whose minimum and size are the element's preferred length
  // along the axis for the present cross size (size -1 for a negative one);
  // notifies code 0 and lays out, twice. Null is the fatal assertion
  // "element".
  void addChild(MuElement* element) override;
  // Removes and deletes the element's pane (none: nothing removed); notifies
  // code 0 and lays out.
  void removeChild(MuElement* element) override;
  // Measures every pane again (the size grows to at least the minimum),
  // lays out, then tells the parent.
  void layoutChanged() override;
  // Places the visible panes (see the .cpp); hidden panes keep their sizes.
  void layoutChildren() override;
  void deleteChildren() override;
  // Along the axis the panes' minimum sizes (with flags: their sizes),
  // across the largest pane, plus the dividers. 0 without panes.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  // "splitter".
  const char* getTypeName() const override;
  // The base lines, then "element Splitter" and an empty line.
  plat::String getStateText() const override;
  // Hover, button down over a divider, drags and button up: see the .cpp.
  bool mouseEvent(const tqutil::MouseEvent& event) override;

  // minSize = minimum, size = the larger of size and minimum; notifies code
  // 0 and lays out.
  void setPaneLimits(int index, int minimum, int size);
  // size = the larger of size and the pane's minimum; lays out and notifies
  // code 0.
  void setPaneSize(int size, int index);
  // Where divider index starts along the axis: the pane's position plus its
  // length when it is visible. Fatal assertions "index >= 0" and
  // "index < (int)children.size() -1".
  int getDividerPosition(int index) const;
  // 0 after a hidden pane, else the thickness; assertions as above.
  int getDividerSize(int index) const;
  // For each divider i, the sizes of the visible panes 0..i plus the divider
  // sizes 0..i; empty with fewer than two panes.
  std::vector<int> getDividerEnds() const;
  // Each pane's size, 0 for a hidden pane.
  std::vector<int> getPaneSizes() const;
  // The nearest visible pane before index, or -1.
  int previousVisiblePane(int index) const;
  // The divider at coordinate c along the axis, or -1.
  int hitTest(int c) const;

  bool isVertical() const { return vertical != 0; }
  int getSplitterStyle() const { return style; }
  uint32_t getSplitterFlags() const { return uint32_t(flags); }
  bool isDragging() const { return dragging; }
  int getDivider() const { return divider; }
  int getPaneMinSize(int index) const { return children[size_t(index)].minSize; }
  int getPaneSize(int index) const { return children[size_t(index)].size; }

private:
  struct Pane {
    int32_t minSize = 30;
    int32_t size = 30;
    std::unique_ptr<MuElement> element;
  };

  // The element's preferred length along the axis for the present cross size.
  int preferredLength(const MuElement& element) const;
  // The element's length along the axis and its position there.
  int lengthOf(const MuElement& element) const;
  int positionOf(const MuElement& element) const;
  bool validPane(int index) const { return index >= 0 && index < int(children.size()); }
  void checkDivider(int index) const;
  bool moveDivider(int c);

  std::vector<Pane> children;
  bool dragging = false;
  int32_t divider = -1;
  int32_t dragStart = 0;
  int32_t dragStartSize = 0;
  int32_t vertical;
  int32_t style;
  int32_t flags;
};

}  // namespace mui
