#include "libs/tqSetup/SettingsPage.h"

#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"

namespace tqSetup {

SettingsPage::SettingsPage(SetupDlg* controller)
    : Page(controller, "settings"),
      launch_(ColouredButton::Blue, layout(), "launch", LOC_TR("tqSetup_launch")) {
  layout()->setChildSpec(launch_.button(), mui::MuLayout::AlignCentre, 1);
}

void SettingsPage::notify(mui::MuElement* element, uint32_t code) {
  if (code == mui::NotifyAction && element == launch_.button()) controller()->launchAndExit();
}

}  // namespace tqSetup
