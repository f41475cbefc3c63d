#include "libs/tqSetup/ErrorBox.h"

#include <signal.h>

#include <string>
#include <utility>

#include "libs/tqSetup/SetupApp.h"
#include "libs/tqSetup/UiHooks.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/os/SignalHandler.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/Backend.h"

namespace tqSetup {

namespace {

plat::LogSrc vlog("ErrorBox");

ErrorBoxPresenter& presenter() {
  static ErrorBoxPresenter current;
  return current;
}

// While a back-end's error box waits outside the wizard's loop (whose
// signal callback is gone by then): SIGINT or SIGTERM is logged and closes
// the box.
class ErrorBoxSignals : public os::SignalHandler::Callback {
public:
  explicit ErrorBoxSignals(mui::Backend& box) : box_(box) {
    os::SignalHandler::instance().setCallback(SIGINT, this, true);
    os::SignalHandler::instance().setCallback(SIGTERM, this, true);
  }
  ~ErrorBoxSignals() override {
    os::SignalHandler::instance().setCallback(SIGINT, this, false);
    os::SignalHandler::instance().setCallback(SIGTERM, this, false);
  }
  void handleSignal(int sig) override {
    setupAppLog().info("Got signal %s", os::signalName(sig));
    got_ = true;
    box_.closeErrorBox();
  }
  bool got() const { return got_; }

private:
  mui::Backend& box_;
  bool got_ = false;
};

}  // namespace

ErrorBoxPresenter setErrorBoxPresenter(ErrorBoxPresenter next) {
  ErrorBoxPresenter previous = std::move(presenter());
  presenter() = std::move(next);
  return previous;
}

void showErrorBox(const char* raw) {
  // An error text may quote an address with its ticket or password: the box
  // shows it as the log writes it.
  const std::string shown = io::redactAddressesIn(raw ? raw : "");
  const char* text = shown.c_str();
  vlog.error("%s", text);
  // A copy: the box runs a nested loop, during which a new presenter may
  // come in.
  ErrorBoxPresenter show = presenter();
  mui::Backend* backend = uiBackend();
  if (!show && !backend) return;
  try {
    if (show)
      show(text);
    else
      backend->errorBox(text);
  } catch (plat::Exception& e) {
    vlog.error("Cannot show error box: %s", e.str());
  }
}

bool showBackendErrorBox(mui::Backend& backend, const char* text) {
  if (!backend.errorBoxWaits()) {
    backend.errorBox(text);
    return false;
  }
  ErrorBoxSignals signals(backend);
  backend.errorBox(text);
  return signals.got();
}

ErrorBoxPresenter backendErrorBoxPresenter(std::function<mui::Backend&()> backend) {
  return [backend](const char* text) { showBackendErrorBox(backend(), text); };
}

}  // namespace tqSetup
