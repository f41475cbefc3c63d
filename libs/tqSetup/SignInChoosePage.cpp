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

// The room kept beside each button within its column, and between the
// page's texts and the window's edges (design units: 20 px at 4 pixels per
// mm). The window grows only when the row of the two columns does not fit
// with it.
const int Margin = 40;

// The heading ("signInChoose.text"), between spacers of 80 and 50.
Heading makeTitle(mui::MuLayout* layout, bool timedOut) {
  addSpacer(layout, 0, 80);
  const char* title =
      timedOut ? LOC_TR("tqSetup_signinchoose_timeout") : LOC_TR("tqSetup_install_success");
  Heading heading(layout, "text", centredText(title, 160, 700));
  addSpacer(layout, 0, 50);
  return heading;
}

}  // namespace

SignInChoosePage::SignInChoosePage(Wizard* controller, bool timedOut)
    : Page(controller, "signInChoose"),
      timedOut_(timedOut),
      heading_(makeTitle(layout(), timedOut)),
      columns_(mui::MuLayout::create(layout(), nullptr, mui::MuLayout::Horizontal)),
      trial_(columns_, "trial", LOC_TR("tqSetup_signinchoose_trial_tag"),
             LOC_TR("tqSetup_signinchoose_trial_btn"), ColouredButton::Blue),
      line_(mui::MuLine::create(columns_, nullptr, false, false, 1)),
      signIn_(columns_, "signIn", LOC_TR("tqSetup_signinchoose_signin_tag"),
              LOC_TR("tqSetup_signinchoose_signin_btn"), ColouredButton::White),
      noSignIn_(nullptr) {
  // The two halves mirror each other about the divider, which so stands
  // under the middle of the heading: both buttons as wide as the wider
  // label needs, both columns as wide as the wider needs (its tag on one
  // line, or its button with the margins), the row centred. The buttons,
  // each centred in its column, then stand as far from the window's left
  // edge as from its right, whichever label is the longer.
  int buttonWidth =
      std::max(trial_.btn.button()->getPreferredWidth(0), signIn_.btn.button()->getPreferredWidth(0));
  int columnWidth = buttonWidth + 2 * mui::Mui::scaled(Margin);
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

mui::Size SignInChoosePage::neededSize(mui::Size room) {
  int inset = insetFromWindow(controller()->dialog(), Margin);
  int row = columns_->getPreferredWidth(columns_->getSize().height);
  int width = std::max(room.width, row + 2 * inset);
  heading_.fit(width - 2 * inset);
  return mui::Size{width, layout()->getPreferredHeight(width)};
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
