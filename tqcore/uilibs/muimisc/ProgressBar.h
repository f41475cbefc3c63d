// muimisc::ProgressBar: an element that shows a fraction as a bar filled
// from the left, such as the download page's progress. It works out the
// filled width and repaints only when that width changes, so frequent
// progress updates cost nothing while the bar does not move; drawing the
// two parts is the back-end's.
//
//   ProgressBar* bar = ProgressBar::create(layout, "progress");
//   bar->setValue(uint16_t(done * 65535 / total));
#pragma once

#include <cstdint>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuElement.h"

namespace muimisc {

class ProgressBar : public mui::MuElement {
public:
  // The value of a full bar.
  static constexpr uint32_t Full = 65535;

  // Empty (value 0), coloured "#288cf4" on "#d0d0d0".
  ProgressBar(mui::MuContainer* parent, const char* id);

  // The generic create function: the back-end's creator in
  // progressBarFactory (fatal assertion "progressBarFactory" when none) makes
  // the bar, parent takes it.
  static ProgressBar* create(mui::MuContainer* parent, const char* id);

  // Stores value (0 empty, 65535 full) and repaints the whole bar when the
  // filled width changes.
  void setValue(uint16_t value);
  // The element's own, then the filled width for the new width; a change
  // repaints the whole bar.
  void setSize(mui::Size size) override;
  // 8 design units in pixels, either way.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  // "progressBar".
  const char* getTypeName() const override;
  // The percentage, truncated: "49%" for 32767.
  plat::String getItemsText() const override;

  uint16_t getValue() const { return value; }
  // The filled part in pixels of the current width.
  int getFilledWidth() const { return filledWidth; }
  const char* getBarColour() const { return barColour.get(); }
  const char* getBackgroundColour() const { return backgroundColour.get(); }
  // value x 100 / 65535, truncated.
  int getPercent() const;

  // value x width / 65535, truncated; in 64 bits, so that bars wider than
  // 32768 px cannot overflow.
  static int filledFor(uint16_t value, int width);

private:
  void repaintAll();

  uint16_t value = 0;
  int filledWidth = 0;
  plat::String barColour;
  plat::String backgroundColour;
};

// The creator of the back-end's progress bar; null until one is installed.
extern ProgressBar* (*progressBarFactory)(mui::MuContainer* parent, const char* id);

}  // namespace muimisc
