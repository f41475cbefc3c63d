// mui::MuSliderHeadless: the slider of the headless back-end. It holds its
// value and range as set and prefers 28 px across its axis, leaving the
// length to the layout.
#pragma once

#include "tqcore/uilibs/mui/MuSlider.h"

namespace mui {

class MuSliderHeadless : public MuSlider {
public:
  MuSliderHeadless(MuContainer* parent, const char* id, int style);

  void setValue(int value) override { this->value = value; }
  int getValue() const override { return value; }
  void setRange(int minimum, int maximum) override;
  int getMinimum() const override { return minimum; }
  int getMaximum() const override { return maximum; }
  // 28 across the axis, 0 along it.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

private:
  int value = 0;
  int minimum = 0;
  int maximum = 0;
};

}  // namespace mui
