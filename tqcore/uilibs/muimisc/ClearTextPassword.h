// muimisc::ClearTextPassword: a password entry the user may reveal. A
// password edit "hidden" and a plain edit "clear" share one place in a row
// (only one is shown), an eye button "clearObsBtn" switches between them,
// and an optional button "clipboardBtn" copies the password. The settings
// page takes the server password with it and reveals it at once, so that
// the user sees the offered pass phrase.
//
// The password never shows to automation or in dumps: both edits are
// secret, and the edit switched away from is emptied.
//
//   ClearTextPassword password(page, "pwd", nullptr, true);
//   password.setRevealed(true);
//   plat::String text = password.getPassword();
#pragma once

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuObserver.h"

namespace mui {
class MuButton;
class MuContainer;
class MuEdit;
class MuLayout;
}  // namespace mui

namespace muimisc {

class ClearTextPassword : public mui::MuObserver {
public:
  // Builds the row "id" in parent (which owns the elements) with both edits
  // labelled label (may be null), hidden text shown, and observes it.
  ClearTextPassword(mui::MuContainer* parent, const char* id, const char* label,
                    bool withClipboard);
  // Stops observing the row; the elements stay with their parent, which
  // must outlive this object.
  ~ClearTextPassword() override;
  ClearTextPassword(const ClearTextPassword&) = delete;
  ClearTextPassword& operator=(const ClearTextPassword&) = delete;

  // Both edits and the eye button; the copy button stays as it is.
  void setEnabled(bool enabled);
  void setPlaceholder(const char* text);
  void setLabelWidths(int labelWidth, int controlWidth);
  // Shows the plain edit (true) or the password edit (false) with the
  // password; the other one is emptied.
  void setRevealed(bool reveal);
  // "eyeOpen" while revealed, else "eyeClosed".
  void updateEyeImage();

  // The text of the shown edit.
  plat::String getPassword() const;
  bool isRevealed() const;
  mui::MuEdit* getShownEdit() const;

  // Code 1 from the eye button switches, keeping the text, the selection
  // and the focus; from the copy button copies the password to the
  // clipboard and shows "copiedToClipboard". Others are ignored.
  void notify(mui::MuElement* source, uint32_t code) override;

  mui::MuLayout* getLayout() const { return layout; }
  mui::MuEdit* getHiddenEdit() const { return hidden; }
  mui::MuEdit* getClearEdit() const { return clear; }
  mui::MuButton* getEyeButton() const { return eyeButton; }
  // Null without the copy button.
  mui::MuButton* getClipboardButton() const { return clipboardButton; }

private:
  // The square image size: the password edit's preferred height.
  int imageSize() const;
  // Shows shown's twin with the text of shown and empties shown.
  void showOther(mui::MuEdit* shown);
  void copyToClipboard();

  mui::MuLayout* layout;
  mui::MuEdit* hidden;
  mui::MuEdit* clear;
  mui::MuButton* eyeButton;
  mui::MuButton* clipboardButton = nullptr;
};

}  // namespace muimisc
