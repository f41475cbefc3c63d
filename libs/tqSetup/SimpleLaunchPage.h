// tqSetup::SimpleLaunchPage ("simpleLaunch"): the last page when no
// sign-in is offered; "launch" starts the components and ends the wizard.
#pragma once

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"

namespace tqSetup {

class SimpleLaunchPage : public Page {
public:
  explicit SimpleLaunchPage(SetupDlg* controller);

  // "launch": SetupDlg::launchAndExit.
  void notify(mui::MuElement* element, uint32_t code) override;

private:
  ColouredButton launch_;
};

}  // namespace tqSetup
