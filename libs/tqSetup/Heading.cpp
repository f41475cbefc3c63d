/*
 * Holds a heading's text at its one-line width in an unnamed row centred in the layout; fit
 * narrows it to the balanced width and lays out the page only when that width changes.
 */
#include "libs/tqSetup/Heading.h"

#include <algorithm>

#include "tqcore/uilibs/mui/BalancedWidth.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuText.h"

namespace tqSetup {

Heading::Heading(mui::MuLayout* layout, const char* name, const std::string& markup)
    : layout_(layout),
      row_(mui::MuLayout::create(layout, nullptr, mui::MuLayout::Horizontal)),
      text_(mui::MuText::create(row_, name, markup.c_str(), nullptr, 0)) {
  row_->setChildSpec(text_, mui::MuLayout::Fixed, text_->getPreferredWidth(-1));
  layout->setChildSpec(row_, mui::MuLayout::AlignCentre, 1);
}

void Heading::fit(int width) {
  // A room of zero or less is raised to 1, so the balancer always gets a positive width.
  int fitted = mui::balancedWidth(std::max(1, width),
                                  [this](int w) { return text_->getPreferredHeight(w); });
  if (row_->getChildSpec(text_)->size == fitted) return;
  row_->setChildSpec(text_, mui::MuLayout::Fixed, fitted);
  layout_->layoutChildren();
}

}  // namespace tqSetup
