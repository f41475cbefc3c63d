/*
 * Implements the back-end-independent part of a button: creation through the installed factory
 * followed by adding it to the parent, keeping the label and the image margins, the state text and
 * layout check, and the scripted "click".
 */
#include "tqcore/uilibs/mui/MuButton.h"

#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuButton::MuButton(MuContainer* parent, const char* id, const char* label, int style,
                   uint32_t flags)
    : MuElement(parent, id, label), style(uint32_t(style)), buttonFlags(flags) {}

MuButton* MuButton::create(MuContainer* parent, const char* id, const char* label, int style,
                           uint32_t flags) {
  MuButton* button = MUI_FACTORY_CALL(muButtonFactory, parent, id, label, style, flags);
  parent->addChild(button);
  return button;
}

void MuButton::setLabel(const char* label) { replaceLabel(label); }

void MuButton::setImageMargins(Point leading, Point trailing) {
  imageLeading = leading;
  imageTrailing = trailing;
  Size size = getSize();
  // Repaints the whole button, from its own origin to its size.
  repaint(Rect{0, 0, size.width, size.height});
}

const char* MuButton::getTypeName() const { return "button"; }

plat::String MuButton::getStateText() const {
  static const char* const names[] = {"Normal", "Custom", "Hyperlink"};
  plat::DString text;
  text.append(MuElement::getStateText().str());
  // Styles past Hyperlink report "Normal", which keeps the names index in range.
  text.appendf("element Button\ntype %s\n", style < 3 ? names[style] : "Normal");
  return plat::String(text.str());
}

void MuButton::checkLayout(MuLayoutCheckObserver& checker) {
  MuElement::checkLayout(checker);
  // A link wraps like text; other buttons show their label on one line.
  if (style == Hyperlink) return;
  const char* label = getLabel();
  if (!label || !*label) return;
  // A preferred width of 130 against a width of 100 reports an excess of 30 units.
  int excess = getPreferredWidth(-1) - getSize().width;
  if (excess > 0) {
    plat::DString message;
    message.appendf("Label wider than the button by %d units", excess);
    checker.report(this, message.str());
  }
}

int MuButton::performCommand(const char* command, const char*) {
  // A driver may not press what no user could reach: a hidden button, or
  // one on a hidden page, stays unpressed.
  if (!command || strcmp(command, "click") != 0) return 0;
  // Any nonzero flag blocks the press, as does a button that is not shown.
  if (getFlags() != 0 || !isShown()) return 0;
  notifyObservers(this, NotifyAction);
  return 1;
}

}  // namespace mui
