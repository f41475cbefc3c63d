#include "tqcore/uilibs/mui/mac/MuSliderMac.h"

#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

// The codes an element notified.
struct Codes : MuObserver {
  void notify(MuElement*, uint32_t code) override { seen.push_back(code); }
  std::vector<uint32_t> seen;
};

class MuSliderMacTest : public MacCreatorsTest {};

TEST_F(MuSliderMacTest, RangeHasATickPerValueAndTheValueStopsOnThem) {
  std::unique_ptr<MuSlider> element(muSliderFactory(nullptr, "slider", 0));
  MuSliderMac* slider = static_cast<MuSliderMac*>(element.get());
  NSSlider* view = slider->getSlider();
  slider->setRange(0, 10);
  EXPECT_EQ([view numberOfTickMarks], 11);
  EXPECT_TRUE([view allowsTickMarkValuesOnly]);
  EXPECT_EQ([view closestTickMarkValueToValue:3.4], 3.0);
  EXPECT_EQ(slider->getMinimum(), 0);
  EXPECT_EQ(slider->getMaximum(), 10);
  slider->setValue(7);
  EXPECT_EQ(slider->getValue(), 7);
  EXPECT_STREQ(slider->getTypeName(), "slider");
  EXPECT_NE(slider->getStateText().str(), nullptr);
  EXPECT_NE(std::string(slider->getStateText().str()).find("value 7\nmin 0\nmax 10\n"),
            std::string::npos);

  // A range of the whole int span neither overflows nor asks for a
  // negative count; a reversed one has no ticks.
  slider->setRange(-2147483647 - 1, 2147483647);
  EXPECT_GT([view numberOfTickMarks], 0);
  slider->setRange(5, 1);
  EXPECT_EQ([view numberOfTickMarks], 0);
}

TEST_F(MuSliderMacTest, PreferredSizeIsAcrossTheAxisOnly) {
  std::unique_ptr<MuSlider> horizontal(muSliderFactory(nullptr, "h", 0));
  std::unique_ptr<MuSlider> vertical(muSliderFactory(nullptr, "v", MuSlider::Vertical));
  EXPECT_EQ(horizontal->getPreferredHeight(300), 28);
  EXPECT_EQ(horizontal->getPreferredWidth(28), 0);
  EXPECT_EQ(vertical->getPreferredWidth(300), 28);
  EXPECT_EQ(vertical->getPreferredHeight(28), 0);
}

TEST_F(MuSliderMacTest, AClickMovesToATickAndNotifiesChanged) {
  testsupport::TestWindow window(NSMakeRect(100, 100, 300, 100));
  std::unique_ptr<MuSlider> element(muSliderFactory(nullptr, "slider", 0));
  MuSliderMac* slider = static_cast<MuSliderMac*>(element.get());
  slider->setRange(0, 10);
  slider->setValue(0);
  [[window.get() contentView] addSubview:slider->getSlider()];
  [slider->getSlider() setFrame:NSMakeRect(0, 0, 300, 28)];
  Codes codes;
  slider->setObserver(&codes, true);
  // The cell learns its track when it is drawn.
  [window.get() display];

  // A click a little right of the middle, between two ticks.
  double y = 100 - 14;
  testsupport::postEvent(testsupport::mouseEvent(window.get(), NSLeftMouseDown, 163, y));
  testsupport::postEvent(testsupport::mouseEvent(window.get(), NSLeftMouseUp, 163, y));
  ASSERT_TRUE(testsupport::serveEventsUntil([&] { return !codes.seen.empty(); }));
  EXPECT_EQ(codes.seen.front(), 0u);
  int value = slider->getValue();
  EXPECT_GT(value, 0);
  EXPECT_LT(value, 10);
  EXPECT_EQ([slider->getSlider() doubleValue], double(value)) << "only tick values are taken";

  // Automation's "click" sets the value and notifies too.
  codes.seen.clear();
  EXPECT_EQ(slider->performCommand("click", "3"), 1);
  EXPECT_EQ(slider->getValue(), 3);
  EXPECT_EQ(codes.seen, std::vector<uint32_t>{0});
  slider->setObserver(&codes, false);
}

}  // namespace
}  // namespace mui
