/*
 * Implements the separator line's sizing. The constructor and setThickness normalise the thickness
 * and then call applyStyle so the back-end can restyle, and that thickness is the line's preferred
 * size across itself.
 */
#include "tqcore/uilibs/mui/MuLine.h"

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

// An etched line ignores thickness and stores 2; otherwise a negative value such as -3 is stored
// as 0.
MuLine::MuLine(MuContainer* parent, const char* id, bool horizontal, bool etched, int thickness)
    : MuElement(parent, id, nullptr),
      etched(etched ? 1 : 0),
      horizontal(horizontal ? 1 : 0),
      thickness(etched ? 2 : uint32_t(thickness < 0 ? 0 : thickness)) {
  applyStyle();
}

MuLine* MuLine::create(MuContainer* parent, const char* id, bool horizontal, bool etched,
                       int thickness) {
  MuLine* line = MUI_FACTORY_CALL(muLineFactory, parent, id, horizontal, etched, thickness);
  parent->addChild(line);
  return line;
}

void MuLine::setThickness(int pixels) {
  thickness = etched ? 2 : uint32_t(pixels < 0 ? 0 : pixels);
  applyStyle();
}

int MuLine::getPreferredWidth(int height) const {
  // The width of a horizontal line comes from the base element; the width of a vertical line is
  // its thickness.
  if (horizontal) return MuElement::getPreferredWidth(height);
  return etched ? 2 : int(thickness);
}

int MuLine::getPreferredHeight(int width) const {
  if (!horizontal) return MuElement::getPreferredHeight(width);
  return etched ? 2 : int(thickness);
}

const char* MuLine::getTypeName() const { return "line"; }

plat::String MuLine::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  text.appendf("element Line\ntype %s type %s\n", horizontal ? "horizontal" : "vertical",
               etched ? "etched" : "color");
  return plat::String(text.str());
}

}  // namespace mui
