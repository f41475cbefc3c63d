/*
 * Builds the package-choice page and answers its events. The heading, the two package rows, the
 * gaps and the button row are added to the page's layout as the constructor initialises its
 * members, so member declaration order sets the on-screen order. Both checks start checked.
 * Install is re-evaluated after every check change, and is enabled while either check is on.
 * Notify hands Install, with both check states, or Back to the wizard. neededSize re-wraps the
 * heading to the window width before the base class measures the page.
 */
#include "libs/tqSetup/ChoosePkgPage.h"

#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuText.h"

namespace tqSetup {

namespace {

// The room kept between the heading and the window's edges (design
// units: 20 px at 4 pixels per mm), as on the sign-in choice.
const int Margin = 40;

// The heading ("choosePkg.text"), between spacers of 40.
Heading makeHeading(mui::MuLayout* layout) {
  // A 40-high gap above the heading, and another below it at the end of this function.
  addSpacer(layout, 0, 40);
  plat::Markup::Style style;
  style.size = 140;
  style.weight = 700;
  plat::DString markup;
  // Opens a div carrying the bold size-140 style. The literal close tag on the next lines must
  // match it.
  plat::Markup::appendDivStart(markup, 1, &style);
  plat::Markup::appendText(markup, LOC_TR("tqSetup_choosepkg_components"));
  markup.append("</div>");
  Heading heading(layout, "text", markup.str());
  addSpacer(layout, 0, 40);
  return heading;
}

// layout, after a spacer of height in it.
mui::MuLayout* afterSpacer(mui::MuLayout* layout, int height) {
  // A member-initialiser list cannot run statements, so this lets a gap be added just before the
  // next child is created in the same layout.
  addSpacer(layout, 0, height);
  return layout;
}

}  // namespace

ChoosePkgRow::ChoosePkgRow(mui::MuLayout* parent, const char* rowName, const char* imageName,
                           const char* displayName, const char* helpText)
    : row(mui::MuLayout::create(parent, rowName, mui::MuLayout::Horizontal)) {
  // A 200-wide spacer indents each row from the layout's left edge.
  addSpacer(row, 200, 0);
  chk = mui::MuCheck::create(row, "chk", nullptr, 0);
  img = mui::MuImage::create(row, "img", imageName, nullptr);
  inner = mui::MuLayout::create(row, nullptr, mui::MuLayout::Vertical);
  name = mui::MuText::createWithMarkup(inner, "name", displayName);
  text = mui::MuText::create(inner, "text", helpText, nullptr, 0);
  // Checked from the start, so the page opens with Install enabled.
  chk->setState(true);
}

// Members are built in declaration order: heading, viewer row, 10 gap, server row, 30 gap, then
// the button row holding Back and then Install.
ChoosePkgPage::ChoosePkgPage(Wizard* controller)
    : Page(controller, "choosePkg"),
      heading_(makeHeading(layout())),
      // The products' names hold together, as in the catalogue.
      viewer_(layout(), "vwr", "ploxaviewer", "Tessaly\u00AE\u00A0Viewer",
              LOC_TR("tqSetup_choosepkg_ploxaviewer_help_text")),
      server_(afterSpacer(layout(), 10), "svr", "zivuzuderiz",
              "Tessaly\u00AE\u00A0Server", LOC_TR("tqSetup_choosepkg_zivuzuderiz_help_text")),
      buttons_(mui::MuLayout::create(afterSpacer(layout(), 30), nullptr, mui::MuLayout::Horizontal)),
      back_(ColouredButton::White, buttons_, "back", LOC_TR("tqSetup_choosepkg_back")),
      install_(ColouredButton::Blue, buttons_, "install", LOC_TR("tqSetup_choosepkg_install")) {
  layout()->setChildSpec(buttons_, mui::MuLayout::AlignCentre, 1);
  // Sets Install from the checks' current state rather than assuming they are on.
  updateInstallButton();
}

mui::Size ChoosePkgPage::neededSize(mui::Size room) {
  // The heading must be wrapped before Page::neededSize measures the layout, or the base class
  // would size the page from the heading's old line breaks.
  heading_.fit(room.width - 2 * insetFromWindow(controller()->dialog(), Margin));
  return Page::neededSize(room);
}

void ChoosePkgPage::updateInstallButton() {
  install_.setEnabled(viewer_.chk->getState() || server_.chk->getState());
}

void ChoosePkgPage::notify(mui::MuElement* element, uint32_t code) {
  // A change is acted on only when it comes from one of the two checks.
  if (code == mui::NotifyChanged && (element == viewer_.chk || element == server_.chk)) {
    updateInstallButton();
  } else if (code == mui::NotifyAction) {
    // Buttons are recognised by comparing the element with each ColouredButton's button pointer.
    if (element == install_.button())
      controller()->install(viewer_.chk->getState(), server_.chk->getState());
    else if (element == back_.button())
      controller()->showInitial();
  }
}

}  // namespace tqSetup
