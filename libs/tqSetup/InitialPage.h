// tqSetup::InitialPage ("initial"): the wizard's first page, with the
// "Accept and Install" button and the link to choose the packages.
#pragma once

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"

namespace mui {
class MuButton;
}

namespace tqSetup {

class InitialPage : public Page {
public:
  explicit InitialPage(SetupDlg* controller);

  // "install": SetupDlg::installAll; "choosePkg": SetupDlg::showChoosePkg.
  void notify(mui::MuElement* element, uint32_t code) override;
  // The dialog title and the labels in the current language.
  void setTexts();

private:
  ColouredButton install_;
  mui::MuButton* choosePkg_;
};

}  // namespace tqSetup
