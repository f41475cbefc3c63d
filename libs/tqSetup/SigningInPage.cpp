#include "libs/tqSetup/SigningInPage.h"

#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"

namespace tqSetup {

namespace {

plat::IntParameter& timeoutParam() {
  static plat::IntParameter param("_SignInTimeoutSecs", "", 600, true, nullptr, 0, 2147483647);
  return param;
}
// Registered before main, so that the command line knows it.
plat::IntParameter& registeredTimeout = timeoutParam();

}  // namespace

SigningInPage::SigningInPage(SetupDlg* controller, bool trial)
    : Page(controller, "signingIn"),
      trial_(trial),
      goBack_(mui::MuButton::create(layout(), "goback", LOC_TR("tqSetup_signingin_go_back"),
                                    mui::MuButton::Hyperlink, 0)),
      timeoutTimer_(this) {
  layout()->setChildSpec(goBack_, mui::MuLayout::AlignCentre, 1);
  int secs = timeoutParam().getValue();
  timeoutTimer_.start(secs >= 2147484 ? 2147483647 : secs * 1000);
}

SigningInPage::~SigningInPage() { timeoutTimer_.cancel(); }

void SigningInPage::retire() {
  timeoutTimer_.cancel();
  Page::retire();
}

void SigningInPage::notify(mui::MuElement* element, uint32_t code) {
  if (code == mui::NotifyAction && element == goBack_) controller()->signingInEnded(false);
}

bool SigningInPage::handleTimeout(plat::Timer*) {
  controller()->signingInEnded(true);
  return false;
}

}  // namespace tqSetup
