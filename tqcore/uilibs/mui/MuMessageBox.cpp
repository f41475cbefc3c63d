// The message box's dialog; its parts from the flags are in
// MuMessageBoxParts.cpp.
#include "tqcore/uilibs/mui/MuMessageBox.h"

#include <algorithm>

#include "tqcore/base/os/AppInfo.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuOutputView.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

MuMessageBox::MuMessageBox(MuDialog* owner, const char* message, uint32_t flags,
                           const char* title, const char* detail, bool modal,
                           NativeWindow parentWindow) {
  // Without an application set, the name is empty, so composeTitle adds no " - " separator before
  // title.
  const char* displayName = os::AppInfo::isAppSet() ? os::AppInfo::getDisplayNameWithMark() : "";
  plat::String fullTitle = composeTitle(displayName, title);
  // A box counts as owned when it has either an owner dialog or a native parent window;
  // dialogFlags then makes a non-modal owned box a sheet.
  uint32_t dialogFlagsWord = dialogFlags(flags, modal, owner || parentWindow);
  dialog.reset(MuDialog::create("messagebox", fullTitle.str(), Size{Mui::scaled(960), 0},
                                dialogFlagsWord, owner, parentWindow));
  dialog->setObserver(this, true);
  // A box that fits its content takes its height from it; an output box
  // has room for its parts until setSize gives it its own.
  const int height = (flags & OutputText) ? Mui::scaled(600) : 0;
  if (height) dialog->setSize(Size{Mui::scaled(960), height});

  MuLayout* main = MuLayout::create(dialog.get(), "main", MuLayout::Vertical);
  MuFrame* frame = MuFrame::create(main, "frame", nullptr, MuFrame::Plain);
  frame->setMargins(Size{Mui::scaled(16), Mui::scaled(16)});
  MuLayout* info = nullptr;
  // With an icon, the message column sits to the right of a 64 by 64 image kept at the start, and
  // the column stretches and centres.
  if (const char* icon = iconName(flags)) {
    MuLayout* split = MuLayout::create(frame, "split", MuLayout::Horizontal);
    split->setSpacing(Mui::scaled(32));
    Size iconSize{Mui::scaled(64), Mui::scaled(64)};
    MuImage* image = MuImage::create(split, "icon", icon, &iconSize);
    split->setChildSpec(image, MuLayout::AlignStart, 1);
    info = MuLayout::create(split, "info", MuLayout::Vertical);
    split->setChildSpec(info, MuLayout::Stretch | MuLayout::AlignCentre, 1);
  } else {
    info = MuLayout::create(frame, "info", MuLayout::Vertical);
    // Without an icon, the box is made 150 scaled units narrower, keeping the height chosen above
    // (0 unless OutputText).
    dialog->setSize(Size{Mui::scaled(960) - Mui::scaled(150), height});
  }

  if (flags & OutputText) {
    // The box's room goes to the output; its buttons keep their height.
    main->setChildSpec(frame, MuLayout::Stretch, 1);
    output = MuOutputView::create(info, "msg", message);
    info->setChildSpec(output, MuLayout::Stretch, 1);
  } else {
    msg = MuText::create(info, "msg", nullptr, nullptr, 1);
    // An empty detail counts as none, so the message is not made bold for it.
    bool withDetail = detail && *detail;
    msg->setText(messageMarkup(message, withDetail).str());
    if (withDetail) MuText::create(info, "detail", detailMarkup(detail).str(), nullptr, 1);
  }

  buttonBar.reset(new MuButtonBar(main, buttonCodes(flags), false));
  // The default button gets the dialog's default role and the starting focus; nothing is done when
  // findButton finds no such button.
  if (MuButton* button = buttonBar->findButton(defaultButton(flags))) {
    dialog->setButton(MuDialog::RoleDefault, button);
    button->setFocus();
  }
}

MuMessageBox::~MuMessageBox() {
  // The bar goes first, while the dialog whose tree holds its buttons still exists.
  buttonBar.reset();
  dialog.reset();
}

int MuMessageBox::run(bool show) {
  // Reset first, so that an answer from an earlier run does not carry over when the box is closed
  // without a button.
  result = 0;
  dialog->setVisible(show);
  return result;
}

void MuMessageBox::setMessage(const char* markup) {
  if (output) {
    output->setText(markup);
  } else {
    msg->setText(markup);
  }
}

void MuMessageBox::setLinkHandler(plat::Markup::LinkCallback* handler) {
  if (msg) msg->setLinkHandler(handler);
}

void MuMessageBox::setSize(Size size) {
  Size room = dialog->getScreenRoom();
  // A room dimension of 0 or less leaves that dimension as asked. E.g. 960 by 800 with room 1200
  // by 700 becomes 960 by 700.
  if (room.width > 0) size.width = std::min(size.width, room.width);
  if (room.height > 0) size.height = std::min(size.height, room.height);
  dialog->setSize(size);
  dialog->relayout();
}

void MuMessageBox::onAction(MuElement* element) {
  // Elements that are not buttons of the bar give code 0 and are ignored.
  uint32_t code = buttonBar ? buttonBar->getButtonCode(element) : 0;
  if (!code) return;
  result = code == MuButtonBar::Ok || code == MuButtonBar::Yes ? 1 : 0;
  dialog->setVisible(false);
}

void MuMessageBox::onDialogClosed(MuDialog*) {
  if (!buttonBar) return;
  // Cancel is checked first. An OK and Cancel box closed by its window counts as Cancel (0) and an
  // OK-only box as OK (1), while a Yes and No box keeps whatever result holds.
  if (buttonBar->findButton(MuButtonBar::Cancel)) {
    result = 0;
  } else if (buttonBar->findButton(MuButtonBar::Ok)) {
    result = 1;
  }
}

}  // namespace mui
