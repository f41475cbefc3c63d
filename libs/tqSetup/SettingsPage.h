// tqSetup::SettingsPage ("settings"): follows a successful sign-in; its
// "launch" button starts the components and ends the wizard.
#pragma once

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"

namespace tqSetup {

class SettingsPage : public Page {
public:
  explicit SettingsPage(SetupDlg* controller);

  // "launch": SetupDlg::launchAndExit.
  void notify(mui::MuElement* element, uint32_t code) override;

private:
  ColouredButton launch_;
};

}  // namespace tqSetup
