#include "libs/tqSetup/SignInChoosePage.h"

#include <algorithm>

#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuLine.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace tqSetup {

SignInColumn::SignInColumn(mui::MuContainer* parent, const char* name, const char* tagText,
                           const char* label, uint32_t colour)
    : column(mui::MuLayout::create(parent, name, mui::MuLayout::Vertical)),
      tag(mui::MuText::create(column, "tag", centredText(tagText, 140, 700).c_str(), nullptr, 0)),
      spacer(addSpacer(column, 10, 10)),
      buttonRow(mui::MuLayout::create(column, nullptr, mui::MuLayout::Horizontal)),
      btn(colour, buttonRow, "btn", label) {
  if (auto* layout = dynamic_cast<mui::MuLayout*>(parent))
    layout->setChildSpec(column, mui::MuLayout::Stretch, 1);
  column->setChildSpec(tag, mui::MuLayout::AlignCentre, 1);
  column->setChildSpec(spacer, mui::MuLayout::Stretch, 1);
  column->setChildSpec(buttonRow, mui::MuLayout::AlignCentre, 1);
}

void SignInColumn::setButtonWidth(int width) {
  buttonRow->setChildSpec(btn.button(), mui::MuLayout::Fixed,
                          std::max(width, btn.button()->getPreferredWidth(0)));
}

namespace {

// Each button keeps this much room on either side within its column (design
// units), as the design's page shows it: a longer language widens the
// window rather than bring the buttons to its edges.
const int ButtonMargin = 80;

mui::MuText* makeTitle(mui::MuLayout* layout, bool timedOut) {
  addSpacer(layout, 0, 80);
  const char* title =
      timedOut ? LOC_TR("tqSetup_signinchoose_timeout") : LOC_TR("tqSetup_install_success");
  mui::MuText* text =
      mui::MuText::create(layout, "text", centredText(title, 160, 700).c_str(), nullptr, 0);
  addSpacer(layout, 0, 50);
  return text;
}

}  // namespace

SignInChoosePage::SignInChoosePage(Wizard* controller, bool timedOut)
    : Page(controller, "signInChoose"),
      timedOut_(timedOut),
      text_(makeTitle(layout(), timedOut)),
      columns_(mui::MuLayout::create(layout(), nullptr, mui::MuLayout::Horizontal)),
      trial_(columns_, "trial", LOC_TR("tqSetup_signinchoose_trial_tag"),
             LOC_TR("tqSetup_signinchoose_trial_btn"), ColouredButton::Blue),
      line_(mui::MuLine::create(columns_, nullptr, false, false, 1)),
      signIn_(columns_, "signIn", LOC_TR("tqSetup_signinchoose_signin_tag"),
              LOC_TR("tqSetup_signinchoose_signin_btn"), ColouredButton::White),
      noSignIn_(nullptr) {
  // The two halves mirror each other about the divider, which so stands
  // under the middle of the heading: both buttons as wide as the wider
  // label needs, both columns as wide as the wider needs (its tag, or its
  // button with the margins), the row centred. The buttons, each centred
  // in its column, then stand as far from the window's left edge as from
  // its right, whichever label is the longer.
  int buttonWidth =
      std::max(trial_.btn.button()->getPreferredWidth(0), signIn_.btn.button()->getPreferredWidth(0));
  int columnWidth = buttonWidth + 2 * mui::Mui::scaled(ButtonMargin);
  for (SignInColumn* column : {&trial_, &signIn_}) {
    column->setButtonWidth(buttonWidth);
    columnWidth = std::max(columnWidth, column->column->getPreferredWidth(0));
  }
  for (SignInColumn* column : {&trial_, &signIn_})
    columns_->setChildSpec(column->column, mui::MuLayout::Fixed, columnWidth);
  layout()->setChildSpec(columns_, mui::MuLayout::AlignCentre, 1);
  addSpacer(layout(), 0, 50);
  noSignIn_ = mui::MuButton::create(layout(), "noSignIn", LOC_TR("tqSetup_signinchoose_nosignin_btn"),
                                    mui::MuButton::Hyperlink, 0);
  layout()->setChildSpec(noSignIn_, mui::MuLayout::AlignCentre, 1);
}

mui::Size SignInChoosePage::neededSize(mui::Size room) const {
  mui::Size needed = Page::neededSize(room);
  mui::Size row = columns_->getSize();
  needed.width += std::max(0, columns_->getPreferredWidth(row.height) - row.width);
  return needed;
}

void SignInChoosePage::notify(mui::MuElement* element, uint32_t code) {
  if (code != mui::NotifyAction) return;
  if (element == trial_.btn.button()) {
    controller()->signInChosen(true);
  } else if (element == signIn_.btn.button()) {
    controller()->signInChosen(false);
  } else if (element == noSignIn_) {
    // A second press would launch the components again.
    if (launched_) return;
    launched_ = true;
    noSignIn_->setEnabled(false);
    controller()->launchAndExit();
  }
}

}  // namespace tqSetup
