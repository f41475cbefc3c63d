// mui::MuMessageBox: a short message, an optional detail text and an icon
// in a small dialog "messagebox" with a standard set of buttons; run
// answers whether the user accepted. The setup application shows its
// errors with it, and a failed command's output with OutputText. It is no
// element: it builds the dialog and observes it.
//
//   MuMessageBox box(owner, "Download failed", MuMessageBox::IconError, nullptr,
//                    errorText, true, nullptr);
//   box.run(true);  // 1: OK
#pragma once

#include <cstdint>
#include <memory>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/MuObserver.h"

namespace mui {

class MuButtonBar;
class MuDialog;
class MuOutputView;
class MuText;

class MuMessageBox : public MuObserver {
public:
  // Bits of the flags word.
  enum Flags : uint32_t {
    // Bits 0-3: the button set.
    ButtonsMask = 0xF,
    ButtonsOk = 0x0,
    ButtonsOkCancel = 0x1,
    ButtonsYesNo = 0x4,
    // Bits 4-7: the icon; another nonzero value is the information icon.
    IconMask = 0xF0,
    IconError = 0x10,
    IconQuestion = 0x20,
    IconWarning = 0x30,
    IconInfo = 0x40,
    // Bits 8-11, any of them: the second button (Cancel or No) is the default.
    DefaultSecondMask = 0xF00,
    // Bit 12: the message is a command's plain output, shown in the output
    // view "msg" (no rich text "msg"), which scrolls and opens at its end;
    // the dialog keeps the size setSize gives it.
    OutputText = 0x1000,
  };

  // Builds the dialog (see the helpers below): the title is the display
  // name with mark, " - " and title when given; message and detail (either
  // may be null) are plain text, encoded as markup. owner and parentWindow
  // may be null; modal runs the dialog modally.
  MuMessageBox(MuDialog* owner, const char* message, uint32_t flags, const char* title,
               const char* detail, bool modal, NativeWindow parentWindow);
  // Deletes the button bar, then the dialog.
  ~MuMessageBox() override;
  MuMessageBox(const MuMessageBox&) = delete;
  MuMessageBox& operator=(const MuMessageBox&) = delete;

  // Starts with result 0 and shows (or hides) the dialog; a modal one
  // returns when it is hidden. Answers 1 for accepted, else 0.
  int run(bool show);
  // Replaces the message with markup (links allowed); with OutputText, the
  // output view's plain text.
  void setMessage(const char* markup);
  // handler (not owned, may be null) hears of clicks on the message's links;
  // nothing with OutputText.
  void setLinkHandler(plat::Markup::LinkCallback* handler);
  // The dialog's content size: size, but no larger than the room its screen
  // has for it (MuDialog::getScreenRoom), so that the whole box, its
  // buttons too, is in sight.
  void setSize(Size size);

  // A button of the bar: 1 for OK or Yes, 0 for any other; then hides the
  // dialog, which ends run.
  void onAction(MuElement* element) override;
  // Closing the window: 0 with a Cancel button, else 1 with an OK button,
  // else the result stays.
  void onDialogClosed(MuDialog* dialog) override;

  MuDialog* getDialog() const { return dialog.get(); }
  // Null with OutputText.
  MuText* getMessageText() const { return msg; }
  // Null without OutputText.
  MuOutputView* getOutputView() const { return output; }
  int getResult() const { return result; }

  // The parts of the dialog, from the flags.
  // The icon's image name, or null: 0x10 "statusError", 0x20
  // "statusQuestion", 0x30 "statusWarning", other nonzero "statusInfo".
  static const char* iconName(uint32_t flags);
  // The button-bar codes of the set: 0 OK, 1 OK and Cancel, 4 Yes and No;
  // 0 (no buttons) for the other sets.
  static uint32_t buttonCodes(uint32_t flags);
  // The default button's code: the first of the set, or the second with
  // bits 8-11; 0 for a set without buttons.
  static uint32_t defaultButton(uint32_t flags);
  // 0x43 (fixed size, no hide, sized to content), or with OutputText 0x1003
  // (fixed size, no hide, the size given kept); plus 0x10 when modal, else
  // 0x8 with an owner or parent window; plus 0x4 (no close control) for a
  // button set of 2 or more.
  static uint32_t dialogFlags(uint32_t flags, bool modal, bool withOwner);
  // displayName, then " - " (only when displayName is not empty) and
  // title when it is given.
  static plat::String composeTitle(const char* displayName, const char* title);
  // The message's markup: bold at the normal size when a detail follows,
  // else plain; either way entity-encoded.
  static plat::String messageMarkup(const char* message, bool withDetail);
  // The detail's markup: the plain text entity-encoded, so that "<" or "&"
  // in command output or an address shows as it is and makes no link.
  static plat::String detailMarkup(const char* detail);

private:
  std::unique_ptr<MuDialog> dialog;
  MuText* msg = nullptr;
  MuOutputView* output = nullptr;
  std::unique_ptr<MuButtonBar> buttonBar;
  int result = 0;
};

}  // namespace mui
