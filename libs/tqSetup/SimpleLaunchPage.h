// tqSetup::SimpleLaunchPage ("simpleLaunch"): the last page when no
// sign-in is offered; confirms the installation, and "launch" starts the
// components and ends the wizard.
#pragma once

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"

namespace mui {
class MuText;
}

namespace tqSetup {

class SimpleLaunchPage : public Page {
public:
  explicit SimpleLaunchPage(Wizard* controller);

  // "launch": SetupDlg::launchAndExit, once (the button is disabled at the
  // first press).
  void notify(mui::MuElement* element, uint32_t code) override;

private:
  mui::MuText* text_;
  ColouredButton launch_;
  bool launched_ = false;
};

}  // namespace tqSetup
