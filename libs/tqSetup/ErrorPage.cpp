#include "libs/tqSetup/ErrorPage.h"

#include "libs/tqSetup/SetupDlg.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"

namespace tqSetup {

ErrorPage::ErrorPage(SetupDlg* controller)
    : Page(controller, "error"),
      retry_(ColouredButton::Blue, layout(), "retry", LOC_TR("tqSetup_error_retrybtn")) {
  layout()->setChildSpec(retry_.button(), mui::MuLayout::AlignCentre, 1);
}

void ErrorPage::setError(const char* text, const char* output) {
  text_ = text ? text : "";
  output_ = output ? output : "";
  layout()->relayout();
}

void ErrorPage::notify(mui::MuElement* element, uint32_t code) {
  if (code == mui::NotifyAction && element == retry_.button()) controller()->showInitial();
}

}  // namespace tqSetup
