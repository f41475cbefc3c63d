#include "libs/tqSetup/InitialPage.h"

#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"

namespace tqSetup {

InitialPage::InitialPage(SetupDlg* controller)
    : Page(controller, "initial"),
      install_(ColouredButton::Blue, layout(), "install", nullptr),
      choosePkg_(mui::MuButton::create(layout(), "choosePkg", nullptr, mui::MuButton::Hyperlink, 0)) {
  setTexts();
  layout()->setChildSpec(install_.button(), mui::MuLayout::AlignCentre, 1);
  layout()->setChildSpec(choosePkg_, mui::MuLayout::AlignCentre, 1);
}

void InitialPage::setTexts() {
  controller()->dialog()->setTitle(LOC_TR("tqSetup_setupdlg_title"));
  install_.button()->setLabel(LOC_TR("tqSetup_initial_accept_and_install"));
  choosePkg_->setLabel(LOC_TR("tqSetup_initial_choosepkg"));
  controller()->dialog()->relayout();
}

void InitialPage::notify(mui::MuElement* element, uint32_t code) {
  if (code != mui::NotifyAction) return;
  if (element == install_.button())
    controller()->installAll();
  else if (element == choosePkg_)
    controller()->showChoosePkg();
}

}  // namespace tqSetup
