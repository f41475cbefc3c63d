// tqSetup::ChoosePkgPage ("choosePkg"): lets the user install only the
// viewer or only the server. Under its heading ("text") each package has a
// row ("vwr", "svr") with its check "chk", image, name and help text;
// "install" is enabled while at least one check is checked.
#pragma once

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"
#include "libs/tqSetup/Heading.h"

namespace mui {
class MuCheck;
class MuImage;
class MuLayout;
class MuText;
}  // namespace mui

namespace tqSetup {

// One package's row: check, image, display name and help text.
struct ChoosePkgRow {
  // The row layout rowName in parent; the check starts checked.
  ChoosePkgRow(mui::MuLayout* parent, const char* rowName, const char* imageName,
               const char* displayName, const char* helpText);

  mui::MuLayout* row;
  mui::MuCheck* chk;
  mui::MuImage* img;
  mui::MuLayout* inner;
  mui::MuText* name;
  mui::MuText* text;
};

class ChoosePkgPage : public Page {
public:
  explicit ChoosePkgPage(Wizard* controller);

  // A check changed: updateInstallButton. "install": SetupDlg::install with
  // the two checks; "back": SetupDlg::showInitial.
  void notify(mui::MuElement* element, uint32_t code) override;
  // room, the heading wrapped 20 px inside the window's edges with its
  // lines balanced.
  mui::Size neededSize(mui::Size room) override;
  void updateInstallButton();

  mui::MuCheck* viewerCheck() const { return viewer_.chk; }
  mui::MuCheck* serverCheck() const { return server_.chk; }

private:
  Heading heading_;
  ChoosePkgRow viewer_;
  ChoosePkgRow server_;
  mui::MuLayout* buttons_;
  ColouredButton back_;
  ColouredButton install_;
};

}  // namespace tqSetup
