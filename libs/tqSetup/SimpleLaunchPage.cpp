/*
 * Shows the install-success text above a centred blue "launch" button. Pressing the button hands
 * over to the Wizard's launchAndExit, and launched_ together with the disabled button keeps a
 * second press from launching again.
 */
#include "libs/tqSetup/SimpleLaunchPage.h"

#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/MuText.h"

namespace tqSetup {

namespace {

mui::MuText* makeText(mui::MuLayout* layout) {
  addSpacer(layout, 0, 80);
  mui::MuText* text = mui::MuText::create(
      layout, "text", centredText(LOC_TR("tqSetup_install_success"), 140, 700).c_str(), nullptr, 0);
  addSpacer(layout, 0, 30);
  return text;
}

}  // namespace

SimpleLaunchPage::SimpleLaunchPage(Wizard* controller)
    : Page(controller, "simpleLaunch"),
      text_(makeText(layout())),
      launch_(ColouredButton::Blue, layout(), "launch", LOC_TR("tqSetup_launch")) {
  layout()->setChildSpec(launch_.button(), mui::MuLayout::AlignCentre, 1);
}

void SimpleLaunchPage::notify(mui::MuElement* element, uint32_t code) {
  // Ignores other elements and codes, and any press after the first.
  if (code != mui::NotifyAction || element != launch_.button() || launched_) return;
  // A second press would launch the components again.
  launched_ = true;
  launch_.setEnabled(false);
  controller()->launchAndExit();
}

}  // namespace tqSetup
