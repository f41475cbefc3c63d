// tqSetup::SigningInPage ("signingIn"): opens the browser at the hosted
// portal with the run's state token and waits for the portal's final
// redirect, which reaches the controller as a URI (SetupDlg::uriReceived).
// "goback" or the time-out of "_SignInTimeoutSecs" return to the sign-in
// choice; the time-out runs only while the page shows.
#pragma once

#include "libs/tqSetup/Page.h"
#include "tqcore/base/io/Address.h"
#include "tqcore/base/plat/Timer.h"

namespace mui {
class MuButton;
class MuText;
}  // namespace mui

namespace tqSetup {

class SigningInPage : public Page, public plat::Timer::Callback {
public:
  // trial: a free trial was chosen rather than signing in. Opens the
  // browser; a failure to open (or no portal configured) is logged and the
  // page stays, so that the user can go back and try again.
  SigningInPage(Wizard* controller, bool trial);
  ~SigningInPage() override;

  // "goback": SetupDlg::signingInEnded(false).
  void notify(mui::MuElement* element, uint32_t code) override;
  // The time-out: SetupDlg::signingInEnded(true).
  bool handleTimeout(plat::Timer* timer) override;
  // The time-out is this page's alone: it stops once another page shows.
  void left() override;
  void retire() override;
  bool trial() const { return trial_; }
  // The address the browser was sent to (it carries the state token, so
  // it prints redacted); empty when none could be made.
  const io::Address& address() const { return address_; }

private:
  void openPortal();

  bool trial_;
  mui::MuText* text1_;
  mui::MuText* text2_;
  mui::MuButton* goBack_;
  plat::Timer timeoutTimer_;
  io::Address address_;
};

}  // namespace tqSetup
