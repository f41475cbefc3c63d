#include "libs/tqSetup/ChoosePkgPage.h"

#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuLayout.h"

namespace tqSetup {

namespace {

// The row layout rowName holding the checked check "chk".
mui::MuCheck* makeRow(mui::MuLayout* parent, const char* rowName) {
  mui::MuLayout* row = mui::MuLayout::create(parent, rowName, mui::MuLayout::Horizontal);
  mui::MuCheck* check = mui::MuCheck::create(row, "chk", nullptr, 0);
  check->setState(true);
  return check;
}

}  // namespace

ChoosePkgPage::ChoosePkgPage(SetupDlg* controller)
    : Page(controller, "choosePkg"),
      vwrChk_(makeRow(layout(), "vwr")),
      svrChk_(makeRow(layout(), "svr")),
      buttons_(mui::MuLayout::create(layout(), nullptr, mui::MuLayout::Horizontal)),
      back_(ColouredButton::White, buttons_, "back", LOC_TR("tqSetup_choosepkg_back")),
      install_(ColouredButton::Blue, buttons_, "install", LOC_TR("tqSetup_choosepkg_install")) {
  layout()->setChildSpec(buttons_, mui::MuLayout::AlignCentre, 1);
  updateInstallButton();
}

void ChoosePkgPage::updateInstallButton() {
  install_.setEnabled(vwrChk_->getState() || svrChk_->getState());
}

void ChoosePkgPage::notify(mui::MuElement* element, uint32_t code) {
  if (code == mui::NotifyChanged && (element == vwrChk_ || element == svrChk_)) {
    updateInstallButton();
  } else if (code == mui::NotifyAction) {
    if (element == install_.button())
      controller()->install(vwrChk_->getState(), svrChk_->getState());
    else if (element == back_.button())
      controller()->showInitial();
  }
}

}  // namespace tqSetup
