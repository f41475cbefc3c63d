#include "libs/tqSetup/SignInChoosePage.h"

#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"

namespace tqSetup {

SignInChoosePage::SignInChoosePage(SetupDlg* controller, bool timedOut)
    : Page(controller, "signInChoose"),
      timedOut_(timedOut),
      columns_(mui::MuLayout::create(layout(), nullptr, mui::MuLayout::Horizontal)),
      trialColumn_(mui::MuLayout::create(columns_, "trial", mui::MuLayout::Vertical)),
      trial_(ColouredButton::Blue, trialColumn_, "btn", LOC_TR("tqSetup_signinchoose_trial_btn")),
      signInColumn_(mui::MuLayout::create(columns_, "signIn", mui::MuLayout::Vertical)),
      signIn_(ColouredButton::White, signInColumn_, "btn",
              LOC_TR("tqSetup_signinchoose_signin_btn")),
      noSignIn_(mui::MuButton::create(layout(), "noSignIn",
                                      LOC_TR("tqSetup_signinchoose_nosignin_btn"),
                                      mui::MuButton::Hyperlink, 0)) {
  layout()->setChildSpec(noSignIn_, mui::MuLayout::AlignCentre, 1);
}

void SignInChoosePage::notify(mui::MuElement* element, uint32_t code) {
  if (code != mui::NotifyAction) return;
  if (element == trial_.button())
    controller()->signInChosen(true);
  else if (element == signIn_.button())
    controller()->signInChosen(false);
  else if (element == noSignIn_)
    controller()->launchAndExit();
}

}  // namespace tqSetup
