/*
 * Builds static labels through the muStaticFactory hook, updates their text and bold weight, and
 * reports their style and boldness as state text for automation.
 */
#include "tqcore/uilibs/mui/MuStatic.h"

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuStatic::MuStatic(MuContainer* parent, const char* id, const char* text, int style)
    : MuElement(parent, id, text), style(style) {}

MuStatic* MuStatic::create(MuContainer* parent, const char* id, const char* text, int style) {
  // The parent receives the label only after the factory has built it, so the factory never adds
  // it itself.
  MuStatic* label = MUI_FACTORY_CALL(muStaticFactory, parent, id, text, style);
  parent->addChild(label);
  return label;
}

void MuStatic::setText(const char* text, bool bold, bool textFlag) {
  replaceLabel(text);
  this->textFlag = textFlag;
  if (bold && style != Heading) ownStyle().weight = 700;
}

const char* MuStatic::getTypeName() const { return "static"; }

plat::String MuStatic::getStateText() const {
  // Indexed by the Style values 0 to 6; a style outside that range is reported as "Text".
  static const char* const words[] = {"Text",    "LeftText", "CenteredText", "RightText",
                                      "Heading", "Detail",   "Selectable"};
  plat::DString text;
  text.append(MuElement::getStateText().str());
  text.appendf("element Static\ntype %s\nbold %d\n",
               style >= 0 && style < 7 ? words[style] : "Text",
               getStyle().weight >= 550 ? 1 : 0);
  return plat::String(text.str());
}

}  // namespace mui
