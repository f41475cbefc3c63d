// uiapp: the choice of the user-interface back-end, made once at start-up,
// and what a program needs of the chosen one: its application loop, its
// toolkit with every element creator, its URL-handler delegate, its error
// box and the raising of a window.
//
// GNUstep's AppKit is chosen when DISPLAY is set and an X connection opens,
// the headless back-end otherwise. The environment variable "TQ_UI"
// ("headless" or "gnustep") overrides the choice. Modes that must never
// touch a display (the privileged helper, the help output, the URI hand-off
// until it has a failure to show) simply never call chooseBackend: until
// then everything here is headless. Main thread only.
//   uiapp::chooseBackend();
//   std::unique_ptr<os::AppLoop> loop = uiapp::makeAppLoop();
//   uiapp::installToolkit();
//   uiapp::UrlHandlerScope urls;
//   int code = loop->run();
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tqcore/base/os/AppLoop.h"
#include "tqcore/uilibs/mui/MuFactory.h"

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
// The chosen back-end; headless before chooseBackend.
Backend backend();
// "headless" or "gnustep".
const char* backendName(Backend backend);

// The chosen back-end's application loop (on GNUstep, ui::AppLoop, which
// makes the shared application and connects to the display).
std::unique_ptr<os::AppLoop> makeAppLoop();

// Makes the chosen back-end's toolkit the instance (mui::Mui::setInstance)
// and stores every element creator of that back-end in the factory hooks,
// the progress bar's last. Call after makeAppLoop, before any element.
void installToolkit();

// While it lives, the chosen back-end's URL-handler delegate is the
// process's application delegate (on GNUstep, ui::AppDelegateUrlHandler:
// an open-URL event is handed to a "-uri" process). onLaunched, when set,
// runs once launching has finished.
class UrlHandlerScope {
public:
  explicit UrlHandlerScope(std::function<void()> onLaunched = nullptr);
  ~UrlHandlerScope();
  UrlHandlerScope(const UrlHandlerScope&) = delete;
  UrlHandlerScope& operator=(const UrlHandlerScope&) = delete;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

// The error box: on GNUstep ui::errorMsgBox; headless, standard error and
// the log.
void errorMsgBox(const char* text);
// Closes an error box that is up (on GNUstep, the application's modal
// window), as if OK had been chosen; otherwise nothing. For a signal that
// arrives while the box waits.
void closeErrorBox();

// Brings a dialog's window (its getNativeWindow) to the front; null does
// nothing.
void bringWindowToFront(mui::NativeWindow window);

}  // namespace uiapp
