#include "libs/tqSetup/ErrorBox.h"

#include <string>
#include <utility>

#include "libs/tqSetup/UiHooks.h"
#include "tqcore/base/io/RedactText.h"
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

}  // namespace tqSetup
