#include "libs/tqSetup/PageParts.h"

#include <algorithm>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/BalancedWidth.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace tqSetup {

mui::MuSpacer* addSpacer(mui::MuContainer* parent, int width, int height) {
  return mui::MuSpacer::create(parent, mui::Mui::scaled(width), mui::Mui::scaled(height));
}

std::string centredText(const char* text, int size, int weight) {
  plat::DString out;
  plat::Markup::appendDivStart(out, 1, nullptr);
  plat::Markup::Style style;
  style.size = size;
  style.weight = weight;
  plat::Markup::appendTextSpan(out, text, style);
  out.append("</div>");
  return out.str();
}

int insetFromWindow(const mui::MuDialog* dialog, int margin) {
  return std::max(0, mui::Mui::scaled(margin) - dialog->getMargin());
}

Heading::Heading(mui::MuLayout* layout, const char* name, const std::string& markup)
    : layout_(layout),
      row_(mui::MuLayout::create(layout, nullptr, mui::MuLayout::Horizontal)),
      text_(mui::MuText::create(row_, name, markup.c_str(), nullptr, 0)) {
  row_->setChildSpec(text_, mui::MuLayout::Fixed, text_->getPreferredWidth(-1));
  layout->setChildSpec(row_, mui::MuLayout::AlignCentre, 1);
}

void Heading::fit(int width) {
  int fitted = mui::balancedWidth(std::max(1, width),
                                  [this](int w) { return text_->getPreferredHeight(w); });
  if (row_->getChildSpec(text_)->size == fitted) return;
  row_->setChildSpec(text_, mui::MuLayout::Fixed, fitted);
  layout_->layoutChildren();
}

}  // namespace tqSetup
