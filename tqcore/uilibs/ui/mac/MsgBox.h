// Message boxes on NSAlert. ui::msgBox asks a question or tells something,
// application-modal; over a parent window that window's title shows the
// heading while the box is up. ui::errorMsgBox is the last-resort error
// box for an error that reached the top; without a display it writes the
// text to standard error instead. Objective-C++; main thread.
//   if (ui::msgBox(window, "Discard the changes?", ui::MsgBoxOkCancel | ui::MsgBoxQuestion,
//                  nullptr)) discard();
#pragma once

#include <cstdint>

#ifdef __OBJC__
@class NSWindow;
#else
class NSWindow;
#endif

namespace ui {

enum MsgBoxFlags : uint32_t {
  // Bits 0-2: the buttons.
  MsgBoxOk = 0,
  MsgBoxOkCancel = 1,
  MsgBoxYesNo = 4,
  // Bits 4-7: the badge on the application's icon.
  MsgBoxError = 0x10,
  MsgBoxQuestion = 0x20,
  MsgBoxWarning = 0x30,
  MsgBoxInfo = 0x40,
  // With two buttons, the second (Cancel, No) comes first.
  MsgBoxSecondFirst = 0x100,
};

// Shows text with the buttons and badge of flags under the heading (the
// application's display name, then " - " and title when title is not
// null) and waits for an answer. With parent, the heading is parent's title
// meanwhile and the text the box's message. True when OK or Yes was chosen.
bool msgBox(NSWindow* parent, const char* text, uint32_t flags, const char* title);

// With a display: makes sure NSApp exists and has finished launching,
// activates it and shows text with OK and the error badge. Without one
// ($DISPLAY unset or empty): writes text and a newline to standard error
// and touches no Cocoa object. Either way text shows with every address in
// it redacted (io::redactAddressesIn), as the log writes it.
void errorMsgBox(const char* text);
// errorMsgBox for a text its caller has redacted already (a back-end's
// error box, whose callers redact what they hand it): shown as it is, so
// that a text passes the redaction once.
void showRedactedErrorMsgBox(const char* text);

}  // namespace ui
