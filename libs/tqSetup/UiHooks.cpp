#include "libs/tqSetup/UiHooks.h"

#include "tqcore/uilibs/mui/headless/UiApp.h"

namespace tqSetup {

namespace {

UiHooks hooksInForce{&mui::errorMsgBoxHeadless, &mui::bringWindowToFrontHeadless};

}  // namespace

void setUiHooks(const UiHooks& hooks) {
  hooksInForce.errorMsgBox = hooks.errorMsgBox ? hooks.errorMsgBox : &mui::errorMsgBoxHeadless;
  hooksInForce.bringWindowToFront =
      hooks.bringWindowToFront ? hooks.bringWindowToFront : &mui::bringWindowToFrontHeadless;
}

const UiHooks& uiHooks() {
  return hooksInForce;
}

}  // namespace tqSetup
