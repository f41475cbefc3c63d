// mui::MuSliderMac: the Cocoa back-end of mui::MuSlider, an NSSlider with a
// tick mark per integer of its range that stops only on them. Each move the
// user makes notifies the element's observers with NotifyChanged.
// Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSSlider.h>

#include "tqcore/uilibs/mui/MuSlider.h"
#include "tqcore/uilibs/ui/mac/Action.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace mui {

class MuSliderMac : public MuSlider, private ui::ActionCallback {
public:
  // style: MuSlider's; Vertical asks for a vertical slider.
  MuSliderMac(MuContainer* parent, const char* id, int style);
  ~MuSliderMac() override;

  // The muSliderFactory creator.
  static MuSlider* create(MuContainer* parent, const char* id, int style);

  void setValue(int value) override;
  int getValue() const override;
  // maximum - minimum + 1 tick marks.
  void setRange(int minimum, int maximum) override;
  int getMinimum() const override;
  int getMaximum() const override;
  // 28 across the slider's axis, 0 (the layout's choice) along it.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  NSSlider* getSlider() const { return slider_.get(); }

private:
  void action(id sender) override;
  void doubleClick(id) override {}

  ui::RetainPtr<NSSlider> slider_;
  ui::Action action_;
};

}  // namespace mui
