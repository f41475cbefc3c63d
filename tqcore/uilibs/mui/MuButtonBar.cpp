/*
 * Builds and rebuilds a row of standard and custom buttons inside a horizontal layout, and ties
 * its default and cancel buttons to the enclosing dialog. The constructor makes the layout (inside
 * a bottom-docked frame when the parent is itself a dialog) and a stretching leading spacer, then
 * calls setButtons. Standard buttons are appended after that spacer, while custom ones are moved
 * in front of insertPoint, which starts at the spacer. The buttons vector records every button
 * with its code, and getButtonCode, findButton and unsetRoleButtons all search it. Role buttons
 * are cleared from the dialog before the bar's buttons are removed, because the dialog keeps raw
 * pointers to them.
 */
#include "tqcore/uilibs/mui/MuButtonBar.h"

#include <cstring>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

namespace {

// One table row: the code bit, the element id the button is created with, and the localisation key
// of its label.
struct StandardButton {
  uint32_t code;
  const char* id;
  const char* labelKey;
};

const StandardButton kStandard[] = {
    {MuButtonBar::Ok, "ok", "ui_button_ok"},
    {MuButtonBar::Cancel, "cancel", "ui_button_cancel"},
    {MuButtonBar::Apply, "apply", "ui_button_apply"},
    {MuButtonBar::Yes, "yes", "ui_button_yes"},
    {MuButtonBar::No, "no", "ui_button_no"},
    {MuButtonBar::Back, "back", "ui_button_back"},
    {MuButtonBar::Next, "next", "ui_button_next"},
    {MuButtonBar::Continue, "continue", "ui_button_continue"},
    {MuButtonBar::Save, "save", "ui_button_save"},
    {MuButtonBar::Open, "open", "ui_button_open"},
};

// A linear search, so a code with no row answers null: a combination such as Ok | Cancel, or
// Custom.
const StandardButton* standardButton(uint32_t code) {
  for (const StandardButton& button : kStandard) {
    if (button.code == code) return &button;
  }
  return nullptr;
}

// Two null ids count as equal, and one null with one non-null as different; otherwise the texts
// are compared.
bool sameId(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return strcmp(a, b) == 0;
}

}  // namespace

MuButtonBar::MuButtonBar(MuContainer* parent, uint32_t buttons, bool setDefaults)
    : parent(parent) {
  PLAT_ASSERT(!(buttons & Custom));
  // Only a direct dialog parent gets the docked frame. A deeper container gets the bare layout and
  // frame stays null, which is how the destructor chooses what to remove.
  if (MuDialog* asDialog = dynamic_cast<MuDialog*>(parent)) {
    frame = MuFrame::create(asDialog, "buttons", nullptr, 3);
    asDialog->setPanelPlacement(frame, MuDialog::PlaceBottom);
    layout = MuLayout::create(frame, "layout", MuLayout::Horizontal);
  } else {
    layout = MuLayout::create(parent, "buttons", MuLayout::Horizontal);
  }
  leadingSpacer = addLeadingSpacer();
  insertPoint = leadingSpacer;
  setButtons(buttons, setDefaults);
}

MuButtonBar::~MuButtonBar() {
  unsetRoleButtons();
  // Removing the frame takes the layout and its buttons with it; without a frame the layout is
  // removed directly.
  parent->remove(frame ? static_cast<MuElement*>(frame) : layout);
}

// Walks from parent to the root of the element tree, so a bar nested in layouts still finds its
// dialog; null when the root is no dialog.
MuDialog* MuButtonBar::dialog() const {
  MuElement* element = parent;
  while (element->getParent()) element = element->getParent();
  return dynamic_cast<MuDialog*>(element);
}

void MuButtonBar::unsetRoleButtons() {
  MuDialog* root = dialog();
  if (!root) return;
  // Only a role button that is one of this bar's buttons (non-zero code, Custom included) is
  // cleared, so a default set elsewhere stays.
  for (int role = 0; role < 2; role++) {
    if (getButtonCode(root->getButton(role)) != 0) root->setButton(role, nullptr);
  }
}

MuSpacer* MuButtonBar::addLeadingSpacer() {
  MuSpacer* spacer = MuSpacer::create(layout, 0, 0);
  layout->setChildSpec(spacer, MuLayout::Stretch, 1);
  return spacer;
}

void MuButtonBar::setButtons(uint32_t set, bool setDefaults) {
  // Cleared first, because the buttons removed below are deleted and the dialog would otherwise
  // keep pointers to them.
  unsetRoleButtons();
  std::vector<std::pair<MuButton*, uint32_t>> old;
  old.swap(buttons);
  for (const auto& entry : old) layout->remove(entry.first);
  if (gapSpacer) layout->remove(gapSpacer);
  gapSpacer = nullptr;
  // The layout is emptied down to a fresh leading spacer moved to the front, and insertPoint is
  // reset to it. Standard buttons added next then land to its right and custom ones to its left.
  layout->remove(leadingSpacer);
  leadingSpacer = addLeadingSpacer();
  layout->moveChild(leadingSpacer, MuLayout::MoveFront, nullptr);
  insertPoint = leadingSpacer;

  static const uint32_t navigation[] = {Back, Next};
  static const uint32_t others[] = {Apply, Cancel, No, Save, Open, Ok, Yes, Continue};
  // Fixed order on screen: Back, Next, an optional gap, then the others in list order. For
  // example, Ok | Cancel gives spacer, gap, Cancel, Ok.
  for (uint32_t code : navigation) {
    if (set & code) addButton(code);
  }
  // The gap of Mui::metrics().spacing pixels appears only when Cancel, Back or Next is present; Ok
  // | Apply gets none.
  if (set & (Cancel | Back | Next)) {
    int spacing = Mui::metrics().spacing;
    gapSpacer = MuSpacer::create(layout, spacing, 0);
    layout->setChildSpec(gapSpacer, MuLayout::Fixed, spacing);
  }
  for (uint32_t code : others) {
    if (set & code) addButton(code);
  }
  // Example: Yes | No | Cancel makes Yes the Return button and Cancel the Escape one, the first
  // present code of each zero-ended list. A list with no present code leaves that role as
  // unsetRoleButtons left it.
  if (setDefaults) {
    static const uint32_t defaults[] = {Ok, Yes, Continue, Next, Save, Open, 0};
    static const uint32_t cancels[] = {Cancel, No, 0};
    setDefaultButton(0, defaults);
    setDefaultButton(1, cancels);
  }
}

MuButton* MuButtonBar::addButton(uint32_t code, const char* id, const char* label) {
  // Each custom button goes just before the previous one (the first before the leading spacer), so
  // they appear right to left in adding order: adding A then B shows B, A, spacer.
  if (code == Custom) {
    MuButton* button = MuButton::create(layout, id, label, MuButton::Normal, 0);
    buttons.emplace_back(button, code);
    layout->moveChild(button, MuLayout::MoveBefore, insertPoint);
    insertPoint = button;
    return button;
  }
  const StandardButton* standard = standardButton(code);
  // Unknown or combined codes make no button and record nothing.
  if (!standard) return nullptr;
  MuButton* button =
      MuButton::create(layout, standard->id, LOC_TR(standard->labelKey), MuButton::Normal, 0);
  // Standard buttons stay where create appended them, at the end of the layout.
  buttons.emplace_back(button, code);
  return button;
}

uint32_t MuButtonBar::getButtonCode(const MuElement* element) const {
  // A null element answers 0 rather than matching anything.
  if (!element) return 0;
  for (const auto& entry : buttons) {
    if (entry.first == element) return entry.second;
  }
  return 0;
}

MuButton* MuButtonBar::findButton(uint32_t code, const char* id) const {
  for (const auto& entry : buttons) {
    if (entry.second != code) continue;
    // Several Custom buttons share the code, so the id tells them apart. Standard codes ignore id
    // and answer the first one added.
    if (code == Custom && !sameId(entry.first->getId(), id)) continue;
    return entry.first;
  }
  return nullptr;
}

void MuButtonBar::setDefaultButton(int role, const uint32_t* codes) {
  MuDialog* root = dialog();
  if (!root || !codes) return;
  for (; *codes; codes++) {
    // The null id means a Custom entry in codes only matches a custom button created without an
    // id.
    if (MuButton* button = findButton(*codes, nullptr)) {
      root->setButton(role, button);
      return;
    }
  }
}

void MuButtonBar::setEnabled(bool enabled) {
  // Spacers are not in buttons and are left alone.
  for (const auto& entry : buttons) entry.first->setEnabled(enabled);
}

}  // namespace mui
