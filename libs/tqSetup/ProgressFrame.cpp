/*
 * Builds the body shared by the progress pages and formats their status text. The constructor must
 * run before setStatusText, which writes into the text element it creates.
 */
#include "libs/tqSetup/ProgressFrame.h"

#include "libs/tqSetup/PageParts.h"
#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/muimisc/ProgressBar.h"

namespace tqSetup {

ProgressFrame::ProgressFrame(mui::MuLayout* page) {
  addSpacer(page, 0, 60);
  mui::MuFrame* frame = mui::MuFrame::create(page, nullptr, nullptr, mui::MuFrame::Plain);
  frame->setMargins(mui::Size{mui::Mui::scaled(100), mui::Mui::scaled(100)});
  mui::MuLayout* column = mui::MuLayout::create(frame, nullptr, mui::MuLayout::Vertical);
  // The text starts empty until setStatusText fills it.
  text = mui::MuText::create(column, "text", "", nullptr, 0);
  progress = muimisc::ProgressBar::create(column, "progress");
  addSpacer(page, 0, 30);
}

// Wraps the plain text in a div so the status always shows with the same alignment, whatever the
// caller passes.
void setStatusText(mui::MuText* text, const char* plain) {
  plat::DString markup;
  plat::Markup::appendDivStart(markup, 1, nullptr);
  plat::Markup::appendText(markup, plain);
  markup.append("</div>");
  text->setText(markup.str());
}

}  // namespace tqSetup
