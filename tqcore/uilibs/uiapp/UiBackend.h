// uiapp: the choice of the user-interface back-end, made once at start-up,
// and the back-end object (mui::Backend) of the chosen one: its application
// loop, its toolkit with every element creator, its URL-handler delegate,
// its error box and the raising of a dialog.
//
// GNUstep's AppKit is chosen when DISPLAY is set and an X connection opens,
// the headless back-end otherwise. The environment variable "TQ_UI"
// ("headless" or "gnustep") overrides the choice. Modes that must never
// touch a display (the privileged helper, the help output, the URI hand-off
// until it has a failure to show) simply never call chooseBackend. Main
// thread only.
//   std::unique_ptr<mui::Backend> backend = uiapp::makeBackend(uiapp::chooseBackend());
//   std::unique_ptr<os::AppLoop> loop = backend->makeAppLoop();
//   backend->installToolkit();
#pragma once

#include <memory>
#include <string>

#include "tqcore/uilibs/mui/Backend.h"

namespace uiapp {

enum Backend { BackendHeadless, BackendGnustep };

// The decision itself, without remembering or logging it: tqUi is the value
// of "TQ_UI" (null when unset), display that of DISPLAY. reason gets why, in
// words for the log. A "TQ_UI" other than "headless" or "gnustep", or
// "gnustep" without an X connection, throws plat::Exception.
Backend decideBackend(const char* tqUi, const char* display, std::string* reason);

// Decides from the environment on the first call and, unless log is false,
// logs the choice and its reason at level 30 (source "UiBackend"); later
// calls answer the same.
Backend chooseBackend(bool log = true);
// Logs the choice made (as chooseBackend does) again: for a program whose
// log file is enabled only after the choice. Nothing before chooseBackend.
void logBackendChoice();
// The choice made and its reason, as the log line gives them: "headless
// (DISPLAY is not set)"; "" before chooseBackend.
std::string backendChoiceText();
// For a program that ends because its choice is headless without "TQ_UI"
// asking for it: why no window can show and what gives one, in the current
// language, on two lines ("No window can show because DISPLAY is not set,
// so the program ends.\nThe program needs a display that a person can
// see: ..."). "" for any other choice, and before chooseBackend.
std::string noWindowText();
// "headless" or "gnustep".
const char* backendName(Backend backend);

// The back-end object of backend: mui::HeadlessBackend, or the GNUstep one
// (ui::AppLoop, mui::MuiMac with the Cocoa creators and the progress bar's,
// ui::AppDelegateUrlHandler, ui::errorMsgBox, ui::bringWindowToFront). The
// GNUstep error box also writes its text to standard error, for whatever
// started the process; before the shared application exists it is the
// headless box.
std::unique_ptr<mui::Backend> makeBackend(Backend backend);

}  // namespace uiapp
