// tqSetup::SignInChoosePage ("signInChoose"): after a successful
// installation, offers a free trial ("trial.btn"), signing in
// ("signIn.btn") or going on without the hosted service ("noSignIn").
#pragma once

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"
#include "libs/tqSetup/Heading.h"

namespace mui {
class MuButton;
class MuContainer;
class MuLayout;
class MuLine;
class MuSpacer;
class MuText;
}  // namespace mui

namespace tqSetup {

// One column of the choice: a bold centred tag above a coloured button.
struct SignInColumn {
  SignInColumn(mui::MuContainer* parent, const char* name, const char* tag, const char* label,
               uint32_t colour);

  // Gives the button width pixels (at least its label's), centred.
  void setButtonWidth(int width);

  mui::MuLayout* column;
  mui::MuText* tag;
  mui::MuSpacer* spacer;
  // The row (without a name, so that the button's path stays
  // "<column>.btn") that holds the button at the width it is given.
  mui::MuLayout* buttonRow;
  ColouredButton btn;
};

class SignInChoosePage : public Page {
public:
  // timedOut: made after signing in timed out; the title says so.
  SignInChoosePage(Wizard* controller, bool timedOut);

  // "trial": SetupDlg::signInChosen(true); "signIn": signInChosen(false);
  // "noSignIn": SetupDlg::launchAndExit, once (the link is disabled at the
  // first press).
  void notify(mui::MuElement* element, uint32_t code) override;
  // Wide enough for the row of the two columns, each holding its tag and
  // its button's label on one line with the margins on either side, the
  // row 20 px from the window's edges (room's width when that fits). The
  // heading is wrapped to that width less the same margins, its lines
  // balanced.
  mui::Size neededSize(mui::Size room) override;
  bool timedOut() const { return timedOut_; }
  mui::MuText* text() const { return heading_.text(); }

private:
  bool timedOut_;
  Heading heading_;
  mui::MuLayout* columns_;
  SignInColumn trial_;
  mui::MuLine* line_;
  SignInColumn signIn_;
  mui::MuButton* noSignIn_;
  bool launched_ = false;
};

}  // namespace tqSetup
