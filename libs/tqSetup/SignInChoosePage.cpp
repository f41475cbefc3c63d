#include "libs/tqSetup/SignInChoosePage.h"

#include <algorithm>

#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/uilibs/mui/BalancedWidth.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuDialog.h"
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

// The heading in a row of its own (without a name, so that its path stays
// "signInChoose.text"), which holds it at the width fitHeading gives it.
mui::MuText* makeTitle(mui::MuLayout* layout, bool timedOut, mui::MuLayout** row) {
  addSpacer(layout, 0, 80);
  const char* title =
      timedOut ? LOC_TR("tqSetup_signinchoose_timeout") : LOC_TR("tqSetup_install_success");
  *row = mui::MuLayout::create(layout, nullptr, mui::MuLayout::Horizontal);
  mui::MuText* text =
      mui::MuText::create(*row, "text", centredText(title, 160, 700).c_str(), nullptr, 0);
  (*row)->setChildSpec(text, mui::MuLayout::Fixed, text->getPreferredWidth(-1));
  layout->setChildSpec(*row, mui::MuLayout::AlignCentre, 1);
  addSpacer(layout, 0, 50);
  return text;
}

}  // namespace

SignInChoosePage::SignInChoosePage(Wizard* controller, bool timedOut)
    : Page(controller, "signInChoose"),
      timedOut_(timedOut),
      text_(makeTitle(layout(), timedOut, &headingRow_)),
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

int SignInChoosePage::inset() const {
  return std::max(0, mui::Mui::scaled(Margin) - controller()->dialog()->getMargin());
}

mui::Size SignInChoosePage::neededSize(mui::Size room) {
  int row = columns_->getPreferredWidth(columns_->getSize().height);
  int width = std::max(room.width, row + 2 * inset());
  fitHeading(width);
  return mui::Size{width, layout()->getPreferredHeight(width)};
}

void SignInChoosePage::fitHeading(int width) {
  int fitted = mui::balancedWidth(std::max(1, width - 2 * inset()),
                                  [this](int w) { return text_->getPreferredHeight(w); });
  if (headingRow_->getChildSpec(text_)->size == fitted) return;
  headingRow_->setChildSpec(text_, mui::MuLayout::Fixed, fitted);
  // The window may keep its size, which lays out nothing: the page takes
  // the heading's new width now (and again at the window's new size).
  layout()->layoutChildren();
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
