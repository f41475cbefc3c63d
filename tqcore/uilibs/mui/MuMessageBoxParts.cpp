// The parts of a message box worked out from its flags and texts; the
// dialog itself is built in MuMessageBox.cpp.
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"

namespace mui {

const char* MuMessageBox::iconName(uint32_t flags) {
  // Only bits 4-7 matter; e.g. 0x50 or 0xF0 falls to the default and gives the information icon.
  switch (flags & IconMask) {
    case 0:
      return nullptr;
    case IconError:
      return "statusError";
    case IconQuestion:
      return "statusQuestion";
    case IconWarning:
      return "statusWarning";
    default:
      return "statusInfo";
  }
}

namespace {

// The set's two buttons, the second 0 when it has one only.
bool buttonPair(uint32_t flags, uint32_t& first, uint32_t& second) {
  // Sets 2, 3 and 5 to 15 answer false and leave both outputs unset; the callers then answer 0.
  switch (flags & MuMessageBox::ButtonsMask) {
    case MuMessageBox::ButtonsOk:
      first = MuButtonBar::Ok;
      second = 0;
      return true;
    case MuMessageBox::ButtonsOkCancel:
      first = MuButtonBar::Ok;
      second = MuButtonBar::Cancel;
      return true;
    case MuMessageBox::ButtonsYesNo:
      first = MuButtonBar::Yes;
      second = MuButtonBar::No;
      return true;
    default:
      return false;
  }
}

}  // namespace

uint32_t MuMessageBox::buttonCodes(uint32_t flags) {
  uint32_t first = 0, second = 0;
  return buttonPair(flags, first, second) ? first | second : 0;
}

uint32_t MuMessageBox::defaultButton(uint32_t flags) {
  uint32_t first = 0, second = 0;
  if (!buttonPair(flags, first, second)) return 0;
  // E.g. 0x101 (OK and Cancel, with a bit of 8-11) gives Cancel, while 0x100 on the OK-only set
  // has no second button and stays with OK.
  return (flags & DefaultSecondMask) && second ? second : first;
}

uint32_t MuMessageBox::dialogFlags(uint32_t flags, bool modal, bool withOwner) {
  uint32_t dialogFlags = MuDialog::FixedSize | MuDialog::NoHide;
  // An output box keeps the size it is given instead of fitting the main panel to its content.
  dialogFlags |= (flags & OutputText) ? MuDialog::AbsFixedSize : MuDialog::FitMainPanel;
  // Modal wins: a modal box with an owner is never also a sheet.
  if (modal) {
    dialogFlags |= MuDialog::Modal;
  } else if (withOwner) {
    dialogFlags |= MuDialog::Sheet;
  }
  // Every set numbered 2 or above loses its close control, so Yes and No (4) does, while OK and
  // Cancel (1) keeps it.
  if ((flags & ButtonsMask) >= 2) dialogFlags |= MuDialog::DisableClose;
  return dialogFlags;
}

plat::String MuMessageBox::composeTitle(const char* displayName, const char* title) {
  plat::DString text;
  if (displayName) text.append(displayName);
  if (title) {
    // A null or empty display name gives the bare title, with no separator.
    if (displayName && *displayName) text.append(" - ");
    text.append(title);
  }
  return plat::String(text.str());
}

plat::String MuMessageBox::messageMarkup(const char* message, bool withDetail) {
  plat::DString markup;
  if (withDetail) {
    // When a detail follows, the message becomes a bold heading at size 120.
    plat::Markup::appendBold(markup, message, nullptr, 120);
  } else {
    plat::Markup::appendText(markup, message);
  }
  return plat::String(markup.str());
}

plat::String MuMessageBox::detailMarkup(const char* detail) {
  plat::DString markup;
  plat::Markup::appendText(markup, detail);
  return plat::String(markup.str());
}

}  // namespace mui
