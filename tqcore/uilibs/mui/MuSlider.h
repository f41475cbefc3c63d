// mui::MuSlider: an integer slider. Its value and range live in the
// back-end; automation moves it with "click" and a value.
#pragma once

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuSlider : public MuElement {
public:
  // Style bit 0 makes the slider vertical; the rest is the back-end's.
  enum Style { Vertical = 0x1 };

  MuSlider(MuContainer* parent, const char* id, int style);

  // The generic create function ("muSliderFactory"); adds the slider to parent.
  static MuSlider* create(MuContainer* parent, const char* id, int style);

  virtual void setValue(int value) = 0;
  virtual int getValue() const = 0;
  virtual void setRange(int minimum, int maximum) = 0;
  virtual int getMinimum() const = 0;
  virtual int getMaximum() const = 0;

  // "slider".
  const char* getTypeName() const override;
  // The base lines, then "element Slider", "value %d", "min %d", "max %d".
  plat::String getStateText() const override;
  // "click" with a decimal value sets it, notifies code 0 and answers 1;
  // a disabled, locked or hidden slider, another command or an argument that
  // is no decimal number answers 0.
  int performCommand(const char* command, const char* argument) override;

  int getStyle() const { return style; }

private:
  int style;
};

}  // namespace mui
