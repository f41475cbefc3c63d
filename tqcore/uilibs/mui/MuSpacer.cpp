/*
 * Implements a layout gap with no platform object. The spacer is created with new, added to its
 * parent, and reports its fixed preferred size and its stored geometry.
 */
#include "tqcore/uilibs/mui/MuSpacer.h"

#include "tqcore/uilibs/mui/MuContainer.h"

namespace mui {

MuSpacer::MuSpacer(MuContainer* parent, int width, int height)
    : MuElement(parent, nullptr, nullptr), preferredWidth(width), preferredHeight(height) {}

MuSpacer* MuSpacer::create(MuContainer* parent, int width, int height) {
  MuSpacer* spacer = new MuSpacer(parent, width, height);
  parent->addChild(spacer);
  return spacer;
}

const char* MuSpacer::getTypeName() const { return "spacer"; }

plat::String MuSpacer::getStateText() const {
  Size shown = getSize();
  // The position comes straight from the field, but the size goes through getSize, so a hidden
  // spacer reports 0x0.
  return plat::String::format("%d,%d %dx%d", position.x, position.y, shown.width, shown.height);
}

}  // namespace mui
