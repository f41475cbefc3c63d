// tqSetup::ChoosePkgPage ("choosePkg"): lets the user install only the
// viewer or only the server. Each package has a row ("vwr", "svr") with
// its check "chk"; "install" is enabled while at least one is checked.
#pragma once

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"

namespace mui {
class MuCheck;
class MuLayout;
}  // namespace mui

namespace tqSetup {

class ChoosePkgPage : public Page {
public:
  explicit ChoosePkgPage(SetupDlg* controller);

  // A check changed: updateInstallButton. "install": SetupDlg::install with
  // the two checks; "back": SetupDlg::showInitial.
  void notify(mui::MuElement* element, uint32_t code) override;
  void updateInstallButton();

  mui::MuCheck* viewerCheck() const { return vwrChk_; }
  mui::MuCheck* serverCheck() const { return svrChk_; }

private:
  mui::MuCheck* vwrChk_;
  mui::MuCheck* svrChk_;
  mui::MuLayout* buttons_;
  ColouredButton back_;
  ColouredButton install_;
};

}  // namespace tqSetup
