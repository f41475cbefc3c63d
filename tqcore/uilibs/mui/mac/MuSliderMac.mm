#include "tqcore/uilibs/mui/mac/MuSliderMac.h"

#include <algorithm>
#include <memory>

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"

namespace mui {

MuSliderMac::MuSliderMac(MuContainer* parent, const char* id, int style)
    : MuSlider(parent, id, style),
      slider_(ui::RetainPtr<NSSlider>::adopt(
          [[NSSlider alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])),
      action_(this, slider_.get()) {
  [slider_.get() setAllowsTickMarkValuesOnly:YES];
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, slider_.get(), {}, {})));
}

MuSliderMac::~MuSliderMac() { [slider_.get() setTarget:nil]; }

MuSlider* MuSliderMac::create(MuContainer* parent, const char* id, int style) {
  return new MuSliderMac(parent, id, style);
}

void MuSliderMac::setValue(int value) { [slider_.get() setIntValue:value]; }

int MuSliderMac::getValue() const { return [slider_.get() intValue]; }

void MuSliderMac::setRange(int minimum, int maximum) {
  [slider_.get() setMinValue:minimum];
  [slider_.get() setMaxValue:maximum];
  // Counted wide: a range over the whole int span must not overflow.
  long long ticks = static_cast<long long>(maximum) - minimum + 1;
  [slider_.get() setNumberOfTickMarks:NSInteger(std::max(ticks, 0LL))];
}

int MuSliderMac::getMinimum() const { return int([slider_.get() minValue]); }

int MuSliderMac::getMaximum() const { return int([slider_.get() maxValue]); }

int MuSliderMac::getPreferredWidth(int) const { return (getStyle() & Vertical) ? 28 : 0; }

int MuSliderMac::getPreferredHeight(int) const { return (getStyle() & Vertical) ? 0 : 28; }

void MuSliderMac::action(id) { notifyObservers(this, NotifyChanged); }

}  // namespace mui
