#include "libs/tqSetup/ApplyTokenPage.h"

#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/SetupDlg.h"
#include "libs/tqSetup/SignInUri.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpinner.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace tqSetup {

ApplyTokenPage::ApplyTokenPage(SetupDlg* controller, const char* uri)
    : Page(controller, "applyToken"), stepTimer_(this), error_(nullptr) {
  addSpacer(layout(), 0, 80);
  text_ = mui::MuText::create(layout(), "text",
                              centredText(LOC_TR("tqSetup_applytoken_wait"), 140, 700).c_str(),
                              nullptr, 0);
  addSpacer(layout(), 0, 30);
  mui::Size size{mui::Mui::scaled(40), mui::Mui::scaled(40)};
  spinner_.reset(new mui::MuSpinner(layout(), 1, &size));
  spinner_->setRunning(true);
  // The browser has the focus now: the wizard comes back to the front.
  if (mui::MuDialog* dialog = controller->dialog()) dialog->setVisible(true);

  bool haveState = haveSigningInState();
  params_ = checkSignInUri(uri, haveState ? signingInState().c_str() : nullptr);
  applyNext();
}

ApplyTokenPage::~ApplyTokenPage() { stepTimer_.cancel(); }

void ApplyTokenPage::retire() {
  stepTimer_.cancel();
  if (spinner_) spinner_->setRunning(false);
  Page::retire();
}

void ApplyTokenPage::applyNext() {
  pkgIdx_++;
  const auto& pkgs = controller()->packages();
  if (!error_.str()[0] && !error_.typeName()[0] && pkgIdx_ >= 0 && size_t(pkgIdx_) < pkgs.size()) {
    pkgs[size_t(pkgIdx_)]->getToken(this, controller()->getCapsClient(), params_);
    return;
  }
  controller()->applyTokenDone(error_);
}

void ApplyTokenPage::applyTokenDone(Pkg*, const plat::Exception& error) {
  if (retired()) return;
  error_ = error;
  stepTimer_.start(0);
}

bool ApplyTokenPage::handleTimeout(plat::Timer*) {
  applyNext();
  return false;
}

}  // namespace tqSetup
