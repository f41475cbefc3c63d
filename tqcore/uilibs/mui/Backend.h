// mui::Backend: what a program needs of its user-interface back-end beyond
// the elements: the application loop, the toolkit with every element
// creator, the URL-handler delegate, the error box and the raising of a
// dialog. One object per back-end (mui::HeadlessBackend, and the Cocoa one
// that uiapp makes); the program holds the one chosen at start-up and
// hands it to whoever shows errors or raises windows, so that nothing else
// asks which back-end runs. Main thread only.
//   std::unique_ptr<mui::Backend> backend = uiapp::makeBackend(uiapp::chooseBackend());
//   std::unique_ptr<os::AppLoop> loop = backend->makeAppLoop();
//   backend->installToolkit();
//   std::unique_ptr<mui::Backend::Scope> urls = backend->handleUrls(nullptr);
//   int code = loop->run();
#pragma once

#include <functional>
#include <memory>

#include "tqcore/base/os/AppLoop.h"

namespace mui {

class MuDialog;

class Backend {
public:
  // Undoes what made it when it goes.
  class Scope {
  public:
    virtual ~Scope() {}
  };

  virtual ~Backend() {}

  // "headless" or "gnustep".
  virtual const char* name() const = 0;

  // The back-end's application loop (on GNUstep, ui::AppLoop, which makes
  // the shared application and connects to the display).
  virtual std::unique_ptr<os::AppLoop> makeAppLoop() = 0;

  // Makes the back-end's toolkit the instance (mui::Mui::setInstance) and
  // stores every element creator of the back-end in the factory hooks, the
  // progress bar's included. Call after makeAppLoop, before any element.
  virtual void installToolkit() = 0;

  // While the answer lives, the back-end's URL-handler delegate is the
  // process's application delegate (on GNUstep an open-URL event is handed
  // to a "-uri" process). onLaunched, when set, runs once launching has
  // finished.
  virtual std::unique_ptr<Scope> handleUrls(std::function<void()> onLaunched) = 0;

  // Shows text as an error and returns when the box has been closed
  // (headless at once: the text goes to standard error and the log). The
  // text shows as it is: its callers redact the addresses in it once.
  virtual void errorBox(const char* text) = 0;
  // True when errorBox waits for the user, serving the application's run
  // loop meanwhile (signal callbacks included), until closeErrorBox ends it.
  virtual bool errorBoxWaits() const = 0;
  // Closes an error box that is up, as if OK had been chosen; otherwise
  // nothing. For a signal that arrives while the box waits.
  virtual void closeErrorBox() = 0;

  // Brings dialog's window to the front and makes it key.
  virtual void raise(MuDialog& dialog) = 0;
};

}  // namespace mui
