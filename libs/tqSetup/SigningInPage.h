// tqSetup::SigningInPage ("signingIn"): waits for the browser's final
// redirect of signing in, which reaches the controller as a URI
// (SetupDlg::uriReceived). "goback" or the time-out of "_SignInTimeoutSecs"
// return to the sign-in choice.
#pragma once

#include "libs/tqSetup/Page.h"
#include "tqcore/base/plat/Timer.h"

namespace mui {
class MuButton;
}

namespace tqSetup {

class SigningInPage : public Page, public plat::Timer::Callback {
public:
  // trial: a free trial was chosen rather than signing in.
  SigningInPage(SetupDlg* controller, bool trial);
  ~SigningInPage() override;

  // "goback": SetupDlg::signingInEnded(false).
  void notify(mui::MuElement* element, uint32_t code) override;
  // The time-out: SetupDlg::signingInEnded(true).
  bool handleTimeout(plat::Timer* timer) override;
  void retire() override;
  bool trial() const { return trial_; }

private:
  bool trial_;
  mui::MuButton* goBack_;
  plat::Timer timeoutTimer_;
};

}  // namespace tqSetup
