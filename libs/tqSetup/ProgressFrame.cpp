#include "libs/tqSetup/ProgressFrame.h"

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/libs/muimisc/ProgressBar.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/MuText.h"

namespace tqSetup {

namespace {
int units(int n) { return int((int64_t(plat::ppmm.getValue()) * n + 4) / 8); }
}  // namespace

ProgressFrame::ProgressFrame(mui::MuLayout* page) {
  mui::MuSpacer::create(page, 0, units(60));
  mui::MuFrame* frame = mui::MuFrame::create(page, nullptr, nullptr, mui::MuFrame::Plain);
  frame->setMargins(mui::Size{units(100), units(100)});
  mui::MuLayout* column = mui::MuLayout::create(frame, nullptr, mui::MuLayout::Vertical);
  text = mui::MuText::create(column, "text", "", nullptr, 0);
  progress = muimisc::ProgressBar::create(column, "progress");
  mui::MuSpacer::create(page, 0, units(30));
}

void setStatusText(mui::MuText* text, const char* plain) {
  plat::DString markup;
  plat::Markup::appendDivStart(markup, 1, nullptr);
  plat::Markup::appendText(markup, plain);
  markup.append("</div>");
  text->setText(markup.str());
}

}  // namespace tqSetup
