/*
 * Shows a waiting text and a spinner while a PkgRun goes through the controller's packages. Each
 * step asks one package for its token, with this page as the callback. Each callback records the
 * result and ends the step, and the run's end hands error_ to the controller's applyTokenDone.
 */
#include "libs/tqSetup/ApplyTokenPage.h"

#include "libs/adminhelper/HelperProtocol.h"
#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpinner.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace tqSetup {

ApplyTokenPage::ApplyTokenPage(Wizard* controller,
                               const std::map<std::string, std::string>& params)
    : Page(controller, "applyToken"),
      error_(nullptr),
      params_(params),
      run_(controller->packages(),
           [this](Pkg* pkg) { pkg->getToken(this, this->controller()->getCapsClient(), params_); },
           [this] { this->controller()->applyTokenDone(error_); }) {
  addSpacer(layout(), 0, 80);
  text_ = mui::MuText::create(layout(), "text",
                              centredText(LOC_TR("tqSetup_applytoken_wait"), 140, 700).c_str(),
                              nullptr, 0);
  addSpacer(layout(), 0, 30);
  mui::Size size{mui::Mui::scaled(40), mui::Mui::scaled(40)};
  spinner_.reset(new mui::MuSpinner(layout(), 1, &size));
  spinner_->setRunning(true);
  // The run starts last, once the text and spinner exist.
  run_.start();
}

ApplyTokenPage::~ApplyTokenPage() = default;

void ApplyTokenPage::retire() {
  // The run is stopped before the base class retires the page, and the spinner is halted only if
  // it was made.
  run_.stop();
  if (spinner_) spinner_->setRunning(false);
  Page::retire();
}

void ApplyTokenPage::applyTokenDone(Pkg*, const plat::Exception& error) {
  // A result that arrives after retirement is dropped, so it neither overwrites error_ nor
  // advances the stopped run.
  if (retired()) return;
  error_ = error;
  // error_ keeps the latest result for the done callback; stepDone is told whether this step
  // failed.
  run_.stepDone(!HelperError::isSuccess(error));
}

}  // namespace tqSetup
