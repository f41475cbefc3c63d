/*
 * Holds the bar's value and its filled width in pixels. It repaints the whole element only when
 * that width changes, whether through a new value or a new size. A back-end creator installed in
 * progressBarFactory makes the concrete bar and draws it.
 */
#include "tqcore/uilibs/muimisc/ProgressBar.h"

#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace muimisc {

ProgressBar* (*progressBarFactory)(mui::MuContainer*, const char*) = nullptr;

ProgressBar::ProgressBar(mui::MuContainer* parent, const char* id)
    : mui::MuElement(parent, id, nullptr), barColour("#288cf4"), backgroundColour("#d0d0d0") {}

ProgressBar* ProgressBar::create(mui::MuContainer* parent, const char* id) {
  ProgressBar* bar = MUI_FACTORY_CALL(progressBarFactory, parent, id);
  parent->addChild(bar);
  return bar;
}

int ProgressBar::filledFor(uint16_t value, int width) {
  // The product is taken in 64 bits and truncated: value 32767 on a 200 px bar gives 6553400 /
  // 65535 = 99 px, and 65535 gives the full 200.
  return int(int64_t(value) * width / int64_t(Full));
}

void ProgressBar::setValue(uint16_t newValue) {
  int width = getSize().width;
  // The old width is recomputed at the current size, so both widths being compared belong to the
  // same size.
  int old = filledFor(value, width);
  value = newValue;
  filledWidth = filledFor(value, width);
  if (old != filledWidth) repaintAll();
}

void ProgressBar::setSize(mui::Size size) {
  mui::MuElement::setSize(size);
  int old = filledWidth;
  filledWidth = filledFor(value, getSize().width);
  if (old != filledWidth) repaintAll();
}

void ProgressBar::repaintAll() {
  mui::Size size = getSize();
  repaint(mui::Rect{0, 0, size.width, size.height});
}

int ProgressBar::getPreferredWidth(int) const { return mui::Mui::scaled(8); }

int ProgressBar::getPreferredHeight(int) const { return mui::Mui::scaled(8); }

const char* ProgressBar::getTypeName() const { return "progressBar"; }

// Done in float and truncated: 32767 gives 49.998..., which becomes 49.
int ProgressBar::getPercent() const { return int(float(value) * 100.0f / float(Full)); }

plat::String ProgressBar::getItemsText() const {
  return plat::String::format("%d%%", getPercent());
}

}  // namespace muimisc
