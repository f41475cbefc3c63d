// tqSetup::InitialPage ("initial"): the wizard's first page: the product
// image, the licence-and-privacy sentence with its links, the "Accept and
// Install" button, the link to choose the packages and the language choice.
#pragma once

#include <string>
#include <vector>

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"
#include "tqcore/base/3rdparty/xml/Markup.h"

namespace mui {
class MuButton;
class MuChoice;
class MuImage;
class MuText;
}  // namespace mui

namespace tqSetup {

class InitialPage : public Page {
public:
  explicit InitialPage(Wizard* controller);

  // "install": SetupDlg::installAll; "choosePkg": SetupDlg::showChoosePkg;
  // a change of "langs": "Locale" at Policy priority, then setTexts.
  void notify(mui::MuElement* element, uint32_t code) override;
  // The dialog title, the licence sentence and the labels in the current
  // language; then the dialog is laid out again.
  void setTexts();
  // The index of the code of the current first language, 0 when none.
  int currentLanguageIndex() const;

  const std::vector<std::string>& languageCodes() const { return codes_; }
  const std::vector<std::string>& languageDescriptions() const { return descs_; }

private:
  std::vector<std::string> codes_;
  std::vector<std::string> descs_;
  plat::LinkCbOpenUrl linkOpener_;
  mui::MuImage* image_;
  mui::MuText* eula_;
  ColouredButton install_;
  mui::MuButton* choosePkg_;
  mui::MuChoice* langs_;
};

}  // namespace tqSetup
