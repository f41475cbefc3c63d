// tqSetup::SignInChoosePage ("signInChoose"): after a successful
// installation, offers a free trial ("trial.btn"), signing in
// ("signIn.btn") or going on without the hosted service ("noSignIn").
#pragma once

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"

namespace mui {
class MuButton;
class MuLayout;
}  // namespace mui

namespace tqSetup {

class SignInChoosePage : public Page {
public:
  // timedOut: made after signing in timed out.
  SignInChoosePage(SetupDlg* controller, bool timedOut);

  // "trial": SetupDlg::signInChosen(true); "signIn": signInChosen(false);
  // "noSignIn": SetupDlg::launchAndExit.
  void notify(mui::MuElement* element, uint32_t code) override;
  bool timedOut() const { return timedOut_; }

private:
  bool timedOut_;
  mui::MuLayout* columns_;
  mui::MuLayout* trialColumn_;
  ColouredButton trial_;
  mui::MuLayout* signInColumn_;
  ColouredButton signIn_;
  mui::MuButton* noSignIn_;
};

}  // namespace tqSetup
