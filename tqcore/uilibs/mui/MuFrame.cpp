/*
 * Implements the frame's generic part: construction with its style and the margin metric, creation
 * through the frame hook, margin changes that re-run the layout, and the frame's lines of state
 * text.
 */
#include "tqcore/uilibs/mui/MuFrame.h"

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

MuFrame::MuFrame(MuContainer* parent, const char* id, const char* label, int style)
    : MuContainerSingle(parent, id), style(uint32_t(style)) {
  replaceLabel(label);
  margins = Size{Mui::metrics().frameMargin, Mui::metrics().frameMargin};
}

MuFrame* MuFrame::create(MuContainer* parent, const char* id, const char* label, int style) {
  MuFrame* frame = MUI_FACTORY_CALL(muFrameFactory, parent, id, label, style);
  parent->addChild(frame);
  return frame;
}

void MuFrame::setMargins(Size margins) {
  this->margins = margins;
  layoutChildren();
}

const char* MuFrame::getTypeName() const { return "frame"; }

plat::String MuFrame::getStateText() const {
  static const char* const names[] = {"Plain", "Titled", "Header", "Footer", "Bordered"};
  plat::DString text;
  text.append(MuElement::getStateText().str());
  // The style is stored unsigned, so any out-of-range value prints as "Plain", including a
  // negative one such as -1, which becomes 4294967295; a style of 2 prints "Header".
  text.appendf("element Frame\ntype %s\nmargin %d%s%d\n", style < 5 ? names[style] : "Plain",
               margins.width, ",", margins.height);
  return plat::String(text.str());
}

}  // namespace mui
