// mui::MuSpacer: a gap of a fixed preferred size in a layout or button bar.
// It has no platform object: it keeps its visibility, size and position
// itself.
#pragma once

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuSpacer : public MuElement {
public:
  // Without id and label.
  MuSpacer(MuContainer* parent, int width, int height);

  // A spacer of the given preferred size, added to parent.
  static MuSpacer* create(MuContainer* parent, int width, int height);

  void setVisible(bool shown) override { visible = shown; }
  bool isVisible() const override { return visible; }
  // The stored size is kept while hidden: getSize answers 0 x 0 then.
  void setSize(Size size) override { this->size = size; }
  Size getSize() const override { return visible ? size : Size(); }
  void setPosition(Point position) override { this->position = position; }
  Point getPosition() const override { return position; }
  // The preferred sizes, whatever the room across.
  int getPreferredWidth(int) const override { return preferredWidth; }
  int getPreferredHeight(int) const override { return preferredHeight; }
  // "spacer".
  const char* getTypeName() const override;
  // Only "x,y wxh", without line break.
  plat::String getStateText() const override;

private:
  Size size;
  Point position;
  int preferredWidth;
  int preferredHeight;
  bool visible = true;
};

}  // namespace mui
