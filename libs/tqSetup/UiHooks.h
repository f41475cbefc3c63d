// The two things the wizard's library needs of the user-interface back-end
// beyond its elements: the last-resort error box and raising a dialog's
// window. The program sets them to the chosen back-end's once, at the start
// of main; until then (and in the library's tests) they are the headless
// back-end's. Keeping them as hooks leaves the Cocoa back-end out of
// everything that links only this library.
#pragma once

#include "tqcore/uilibs/mui/MuFactory.h"

namespace tqSetup {

struct UiHooks {
  // Shows text as an error.
  void (*errorMsgBox)(const char* text);
  // Brings a dialog's window (its getNativeWindow; may be null) to the front.
  void (*bringWindowToFront)(mui::NativeWindow window);
};

// Replaces the hooks; a null member keeps the headless one.
void setUiHooks(const UiHooks& hooks);
// The hooks in force.
const UiHooks& uiHooks();

}  // namespace tqSetup
