/*
 * Shared helpers for the pages: scaled spacers, a centred text span in markup, and an inset that
 * makes up the gap between the dialog's margin and a wanted margin.
 */
#include "libs/tqSetup/PageParts.h"

#include <algorithm>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuSpacer.h"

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
  // Clamped at 0: a scaled margin of 12 against a dialog margin of 16 gives 0, not -4.
  return std::max(0, mui::Mui::scaled(margin) - dialog->getMargin());
}

}  // namespace tqSetup
