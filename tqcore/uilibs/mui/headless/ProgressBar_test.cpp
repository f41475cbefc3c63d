// The progress bar on the headless back-end: filled width, repaints only
// when it moves, percentage and dump value.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"
#include "tqcore/uilibs/muimisc/ProgressBar.h"

namespace mui {
namespace {

// A box inside the dialog holds the bar. The ppmm of 8 keeps sizes at design values, and
// repaints() reads the headless repaint counter.
class ProgressBarTest : public ::testing::Test {
protected:
  int repaints() const { return MuCommonHeadless::of(bar)->getRepaintCount(); }

  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  test::TestBox* box = test::addBox(dialog.get(), "box");
  muimisc::ProgressBar* bar = muimisc::ProgressBar::create(box, "progress");
};

TEST_F(ProgressBarTest, FillsItsShareOfTheWidth) {
  bar->setSize(Size{200, 10});
  EXPECT_EQ(repaints(), 0) << "an empty bar stays empty";
  // The value runs from 0 to 65535, so 65535 fills the full 200 pixels and repaints once over the
  // whole 200 × 10 area.
  bar->setValue(65535);
  EXPECT_EQ(bar->getFilledWidth(), 200);
  EXPECT_EQ(repaints(), 1);
  Rect area = MuCommonHeadless::of(bar)->getRepaintArea();
  EXPECT_EQ(area.right, 200);
  EXPECT_EQ(area.bottom, 10);
  // 200 × 32767 / 65535 is 99.998, cut down to 99 pixels. The percentage is 32767 × 100 / 65535 =
  // 49.998, so 49%. The dump shows the raw value, then the percentage.
  bar->setValue(32767);
  EXPECT_EQ(bar->getFilledWidth(), 99);
  EXPECT_STREQ(bar->getItemsText().str(), "49%");
  EXPECT_NE(headlessDumpTree(*bar).find(" 32767 49%\n"), std::string::npos)
      << headlessDumpTree(*bar);
  EXPECT_STREQ(bar->getTypeName(), "progressBar");
  EXPECT_STREQ(bar->getBarColour(), "#288cf4");
  EXPECT_STREQ(bar->getBackgroundColour(), "#d0d0d0");
}

TEST_F(ProgressBarTest, RepaintsOnlyWhenTheFilledWidthMoves) {
  bar->setSize(Size{200, 10});
  // 200 × 1000 / 65535 = 3.05 rounds down to 3 px, 1100 gives 3.36 and stays at 3, and 1400 gives
  // 4.27 and moves to 4.
  bar->setValue(1000);  // 3 px
  int before = repaints();
  bar->setValue(1100);  // still 3 px
  EXPECT_EQ(repaints(), before);
  bar->setValue(1400);  // 4 px
  EXPECT_EQ(repaints(), before + 1);

  // The stored 1400 at 400 px gives 8.5, which rounds down to 8, and the width change costs one
  // repaint.
  bar->setSize(Size{400, 10});
  EXPECT_EQ(bar->getFilledWidth(), 8) << "resizing recomputes from the stored value";
  EXPECT_EQ(repaints(), before + 2);

  bar->setSize(Size{0, 10});
  int atZero = repaints();
  for (uint16_t value : {0, 100, 32767, 65535}) bar->setValue(value);
  EXPECT_EQ(repaints(), atZero) << "a bar of width 0 never repaints";
  EXPECT_EQ(bar->getFilledWidth(), 0);
}

TEST_F(ProgressBarTest, WideBarsDoNotOverflow) {
  // 40000 × 65535 is about 2.6e9, beyond a 32-bit int, so the product must be computed wider.
  // 32768 gives 20000.3, which rounds down to 20000.
  bar->setSize(Size{40000, 10});
  bar->setValue(65535);
  EXPECT_EQ(bar->getFilledWidth(), 40000);
  bar->setValue(32768);
  EXPECT_EQ(bar->getFilledWidth(), 20000);
  EXPECT_EQ(muimisc::ProgressBar::filledFor(65535, 0x7fffffff), 0x7fffffff);
}

TEST(ProgressBarScale, PrefersEightScaledUnits) {
  test::PpmmSetting ppmm{12};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
  muimisc::ProgressBar* bar = muimisc::ProgressBar::create(test::addBox(dialog.get(), "b"), "p");
  // At ppmm 12, eight design units scale to (8 × 12 + 4) / 8 = 12 for both width and height.
  EXPECT_EQ(bar->getPreferredWidth(-1), 12);
  EXPECT_EQ(bar->getPreferredHeight(-1), 12);
}

}  // namespace
}  // namespace mui
