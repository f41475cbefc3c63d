/*
 * Implements the superbox. The constructor creates a pop-up dialog named after the root dialog and
 * the element's path. showPopup places that pop-up under the text box, and handleKey lets the key
 * callback act before Tab, Return and Escape close the list. Automation reaches the box through
 * performCommand: "settext" notifies observers, and "pressenter" replays Return through handleKey.
 */
#include "tqcore/uilibs/mui/MuSuperbox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/base/rfb/Keysym.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuSuperbox* (*muSuperboxFactory)(MuContainer*, const char*, const char*, MuSuperbox::KeyCallback*,
                                 int) = nullptr;

namespace {

const uint32_t kKeysymTab = 0xFF09;
const uint32_t kKeysymReturn = 0xFF0D;
const uint32_t kKeysymEscape = 0xFF1B;

// The root of element's tree (the element itself when it has no parent).
MuElement* rootOf(MuElement* element) {
  while (element->getParent()) element = element->getParent();
  return element;
}

}  // namespace

MuSuperbox::MuSuperbox(MuContainer* parent, const char* id, const char* label,
                       KeyCallback* keyCallback, int popupHeight)
    : MuElement(parent, id, label), keyCallback(keyCallback) {
  MuElement* root = rootOf(this);
  // The cast gives null when the root is not a MuDialog, and that null is what MuDialog::create
  // receives as the pop-up's dialog.
  MuDialog* dialog = dynamic_cast<MuDialog*>(root);
  plat::String path = getPath();
  // A root without an id gives an empty first part; root "main" with path "form.city" gives
  // "main_form.city_popup", which the replace below turns into "main_form_city_popup".
  std::string popupId = plat::String::format("%s_%s_popup", root->getId() ? root->getId() : "",
                                             path.str())
                            .str();
  std::replace(popupId.begin(), popupId.end(), '.', '_');
  // The width of 1 is a start value only; showPopup sets the width to the box width each time it
  // shows the pop-up.
  popup.reset(MuDialog::create(popupId.c_str(), "", Size{1, popupHeight}, 0x20, dialog, nullptr));
  popup->setMargin(0);
}

// The pop-up is destroyed here, in the destructor body, before any member or base destructor runs.
MuSuperbox::~MuSuperbox() { popup.reset(); }

MuSuperbox* MuSuperbox::create(MuContainer* parent, const char* id, const char* label,
                               KeyCallback* keyCallback, int popupHeight) {
  MuSuperbox* box =
      MUI_FACTORY_CALL(muSuperboxFactory, parent, id, label, keyCallback, popupHeight);
  parent->addChild(box);
  return box;
}

MuSuperbox* MuSuperbox::getBox(int index) { return index == 0 ? this : nullptr; }

void MuSuperbox::showPopup(bool show) {
  if (!show) {
    popup->setVisible(false);
    return;
  }
  Point at = getDialogPosition();
  Rect box = getBoxRect();
  // The position is the getDialogPosition result plus the box offset; at (100, 40) with box left
  // 10 and bottom 30, the pop-up goes to (110, 70).
  popup->setPosition(Point{at.x + box.left, at.y + box.bottom});
  // Only the width follows the box; the height stays as it was set at creation.
  popup->setSize(Size{box.right - box.left, popup->getSize().height});
  popup->setVisible(true);
}

void MuSuperbox::setPlaceholder(const char*) {}

bool MuSuperbox::handleKey(uint32_t keysym) {
  uint32_t key = rfb::canonicalKeysym(keysym);
  // The callback sees the canonical keysym and may consume any key, including Tab, Return and
  // Escape, before the list is touched.
  if (keyCallback && keyCallback->superboxKey(this, key)) return true;
  if (key != kKeysymTab && key != kKeysymReturn && key != kKeysymEscape) return false;
  bool wasShown = popup->isVisible();
  popup->setVisible(false);
  // Tab and Return close the list but are never consumed here, so the dialog still acts on them;
  // Escape is consumed only when it closed a list that was shown.
  return key == kKeysymEscape && wasShown;
}

const char* MuSuperbox::getTypeName() const { return "superbox"; }

plat::String MuSuperbox::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  plat::String value = getText();
  text.appendf("element Superbox\nvalue %s\npopup-dialogid %s\n",
               plat::escapeLineBreaks(value.str()).str(), popup->getId());
  return plat::String(text.str());
}

int MuSuperbox::performCommand(const char* command, const char* argument) {
  // Any non-zero flag refuses every command.
  if (!command || getFlags() != 0) return 0;
  if (strcmp(command, "settext") == 0) {
    if (!argument) return 0;
    setText(argument);
    // Observers are told of the change with NotifyChanged after the back-end's setText has run.
    notifyObservers(this, NotifyChanged);
    return 1;
  }
  // handleKey never consumes Return by itself, so the answer is 1 only when the key callback
  // consumed it.
  if (strcmp(command, "pressenter") == 0) return handleKey(kKeysymReturn) ? 1 : 0;
  return 0;
}

}  // namespace mui
