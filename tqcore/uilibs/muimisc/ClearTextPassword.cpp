/*
 * Builds a password row whose two edits share one stretch slot in a horizontal layout. One edit is
 * shown at a time, and the edit switched away from is emptied. The object observes the layout and
 * routes NotifyAction from the eye button to showOther and from the optional copy button to
 * copyToClipboard. isRevealed reads the plain edit's visibility, so every getter follows whichever
 * edit the last switch left visible.
 */
#include "tqcore/uilibs/muimisc/ClearTextPassword.h"

#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/muimisc/MuimiscStrings.h"

namespace muimisc {

namespace {

// The tool tip is looked up at construction.
const intptr_t registered = addMuimiscStrings(0);

}  // namespace

ClearTextPassword::ClearTextPassword(mui::MuContainer* parent, const char* id,
                                     const char* label, bool withClipboard) {
  // The static initialiser above has already made the first call, which per the header is the only
  // one that registers; this call makes sure the tool tip's row exists before the lookup below.
  addMuimiscStrings();
  layout = mui::MuLayout::create(parent, id, mui::MuLayout::Horizontal);
  hidden = mui::MuEdit::create(layout, "hidden", label, mui::MuEdit::Password, 0);
  clear = mui::MuEdit::create(layout, "clear", label, mui::MuEdit::Text, 0);
  // Image-only buttons take no label; their images are set further down, once the password edit's
  // height is known.
  eyeButton = mui::MuButton::create(layout, "clearObsBtn", nullptr, mui::MuButton::Custom, 0x8);
  if (withClipboard) {
    clipboardButton =
        mui::MuButton::create(layout, "clipboardBtn", nullptr, mui::MuButton::Custom, 0x8);
  }
  hidden->setSecret(true);
  clear->setSecret(true);
  layout->setObserver(this, true);
  layout->setChildSpec(hidden, mui::MuLayout::Stretch, 1);
  layout->setChildSpec(clear, mui::MuLayout::Stretch, 1);
  // The plain edit starts invisible, so the row opens in password mode and updateEyeImage picks
  // "eyeClosed".
  clear->setVisible(false);
  if (clipboardButton) {
    // The image side is the password edit's preferred height, so the square button matches the
    // height of the edits.
    int s = imageSize();
    mui::Size size{s, s};
    clipboardButton->setImage("copyToClipboard", &size, 0);
    clipboardButton->setToolTip(LOC_TR("muimisc_cleartextpassword_clipboard_tip"));
  }
  updateEyeImage();
}

ClearTextPassword::~ClearTextPassword() { layout->setObserver(this, false); }

int ClearTextPassword::imageSize() const { return hidden->getPreferredHeight(-1); }

void ClearTextPassword::setEnabled(bool enabled) {
  hidden->setEnabled(enabled);
  clear->setEnabled(enabled);
  eyeButton->setEnabled(enabled);
}

void ClearTextPassword::setPlaceholder(const char* text) {
  hidden->setPlaceholder(text);
  clear->setPlaceholder(text);
}

void ClearTextPassword::setLabelWidths(int labelWidth, int controlWidth) {
  hidden->setLabelWidths(labelWidth, controlWidth);
  clear->setLabelWidths(labelWidth, controlWidth);
}

bool ClearTextPassword::isRevealed() const { return clear->isVisible(); }

mui::MuEdit* ClearTextPassword::getShownEdit() const { return isRevealed() ? clear : hidden; }

plat::String ClearTextPassword::getPassword() const { return getShownEdit()->getText(); }

void ClearTextPassword::updateEyeImage() {
  int s = imageSize();
  mui::Size size{s, s};
  eyeButton->setImage(isRevealed() ? "eyeOpen" : "eyeClosed", &size, 0);
}

void ClearTextPassword::setRevealed(bool reveal) {
  // The text is read before the visibility changes, because getShownEdit goes by the plain edit's
  // visibility and afterwards would name the target. Asking for the current state rewrites the
  // same text into the shown edit and empties the other, which is already empty.
  plat::String text = getShownEdit()->getText();
  hidden->setVisible(!reveal);
  clear->setVisible(reveal);
  updateEyeImage();
  mui::MuEdit* shown = reveal ? clear : hidden;
  mui::MuEdit* other = reveal ? hidden : clear;
  shown->setText(text.str());
  // Nothing keeps a second copy of the password.
  other->setText("");
  layout->relayout();
}

// Unlike setRevealed, this carries the selection range over and moves the focus to the new edit,
// so editing goes on in the same place.
void ClearTextPassword::showOther(mui::MuEdit* shown) {
  int start = 0, end = 0;
  // The range is taken before the old edit is emptied, and it is set on the new edit, which holds
  // the identical text.
  shown->getSelection(start, end);
  bool wasClear = shown == clear;
  plat::String text = shown->getText();
  hidden->setVisible(wasClear);
  clear->setVisible(!wasClear);
  updateEyeImage();
  mui::MuEdit* now = wasClear ? hidden : clear;
  now->setText(text.str());
  shown->setText("");
  layout->relayout();
  now->setFocus();
  now->setSelection(start, end);
}

void ClearTextPassword::copyToClipboard() {
  int s = imageSize();
  mui::Size size{s, s};
  // The "copiedToClipboard" image is set before the copy and is not reset here; relayout follows
  // the image change.
  clipboardButton->setImage("copiedToClipboard", &size, 0);
  layout->relayout();
  // The copy only happens when the button sits inside a dialog; outside one, the image still
  // changes but nothing reaches the clipboard.
  if (mui::MuDialog* dialog = mui::MuDialog::getDialog(clipboardButton)) {
    dialog->copyToClipboard(getPassword().str());
  }
}

void ClearTextPassword::notify(mui::MuElement* source, uint32_t code) {
  if (code != mui::NotifyAction) return;
  // The null check keeps a row without a copy button from matching a null source.
  if (clipboardButton && source == clipboardButton) {
    copyToClipboard();
  } else if (source == eyeButton) {
    showOther(getShownEdit());
  }
}

}  // namespace muimisc
