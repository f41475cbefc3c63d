// The slide timing of ui::AutoHider on a fake monotonic clock.
#include "tqcore/uilibs/ui/AutoHider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/uilibs/ui/UiStrings.h"

namespace ui {
namespace {

int64_t fakeNow = 0;

int64_t fakeClock(int64_t, bool* jumpedOut) {
  if (jumpedOut) *jumpedOut = false;
  return fakeNow;
}

// A panel of 100 x height in a 400 x 300 host, recording events and places.
class Panel : public AutoHider, public AutoHider::Widget, public AutoHider::Callback {
public:
  Panel(int edge, int inset, int height, bool flipped = false)
      : AutoHider(edge, inset, this), height(height), flipped(flipped) {
    setWidget(this);
  }
  void setPosition(int x, int y) override {
    this->x = x;
    this->y = y;
  }
  void getSize(int& width, int& height) override {
    width = 100;
    height = this->height;
  }
  void getParentSize(int& width, int& height) override {
    width = 400;
    height = 300;
  }
  bool isFlipped() override { return flipped; }
  void autoHiderEvent(int moving, bool shown, AutoHider*) override {
    events.push_back(std::to_string(moving) + (shown ? " shown" : " hidden"));
  }
  using AutoHider::setSuspended;

  int height;
  bool flipped;
  int x = -1;
  int y = -1;
  std::vector<std::string> events;
};

class AutoHiderTest : public ::testing::Test {
protected:
  AutoHiderTest() {
    fakeNow = 1000 * plat::TicksPerSecond;
    previous = plat::setMonotonicClockOverride(&fakeClock);
  }
  ~AutoHiderTest() override { plat::setMonotonicClockOverride(previous); }

  // Moves the clock on by ms and runs the timers due.
  void advance(int ms) {
    fakeNow += int64_t(ms) * plat::TicksPerMs;
    manager.processTimers();
  }

  plat::TimerManager manager;
  plat::MonotonicClockFn previous = nullptr;
};

TEST_F(AutoHiderTest, SlideTicksToTheEndWithOneEndReport) {
  Panel panel(AutoHider::Bottom, 0, 30);
  panel.setShown(false, 300);
  EXPECT_EQ(panel.getTickInterval(), 20);
  EXPECT_EQ(panel.events, std::vector<std::string>{"1 hidden"});
  advance(20);
  EXPECT_NEAR(panel.getProgress(), 20.0 / 300, 1e-9);
  // Bottom edge of an unflipped host (y up): out through y 0 by the offset.
  EXPECT_EQ(panel.x, 150);
  EXPECT_EQ(panel.y, -2);
  int ticks = 1;
  while (panel.isTicking() && ticks < 100) {
    advance(20);
    ticks++;
  }
  // 15 ticks of 20 ms make the 300 ms; rounding in the sum may need one more.
  EXPECT_GE(ticks, 15);
  EXPECT_LE(ticks, 16);
  EXPECT_DOUBLE_EQ(panel.getProgress(), 1.0);
  EXPECT_EQ(panel.y, -30);
  EXPECT_EQ(panel.events, (std::vector<std::string>{"1 hidden", "0 hidden"}));

  // A 10-point travel ticks every 30 ms.
  Panel shortPanel(AutoHider::Top, 0, 10);
  shortPanel.setShown(false, 300);
  EXPECT_EQ(shortPanel.getTickInterval(), 30);
}

TEST_F(AutoHiderTest, ImmediateSlidesLateTicksAndSuspension) {
  Panel panel(AutoHider::Top, 5, 45);
  panel.setShown(false, 0);
  EXPECT_DOUBLE_EQ(panel.getProgress(), 1.0);
  EXPECT_FALSE(panel.isTicking());
  EXPECT_EQ(panel.events, (std::vector<std::string>{"1 hidden", "0 hidden"}));
  // Top edge, unflipped host: out through the top at y = 300 - 45 + 40.
  EXPECT_EQ(panel.y, 295);

  // A late tick jumps by the whole time, never past 0.
  panel.events.clear();
  panel.setShown(true, 300);
  advance(1000);
  EXPECT_DOUBLE_EQ(panel.getProgress(), 0.0);
  EXPECT_EQ(panel.y, 255);
  EXPECT_EQ(panel.events, (std::vector<std::string>{"1 shown", "0 shown"}));

  panel.events.clear();
  panel.setSuspended(true);
  panel.setShown(false, 0);
  EXPECT_DOUBLE_EQ(panel.getProgress(), 0.0);
  EXPECT_TRUE(panel.isShown());
  EXPECT_TRUE(panel.events.empty());
}

TEST_F(AutoHiderTest, ShowForHidesLaterUnlessShownMeanwhile) {
  Panel panel(AutoHider::Left, 0, 30);
  panel.setShown(false, 0);
  panel.showFor(2000);
  EXPECT_DOUBLE_EQ(panel.getProgress(), 0.0);
  EXPECT_TRUE(panel.isHidePending());
  advance(1999);
  EXPECT_TRUE(panel.isShown());
  advance(1);
  EXPECT_FALSE(panel.isShown());
  EXPECT_TRUE(panel.isTicking());
  // Left edge: 100 wide, 300 ms over 100 points ticks every 20 ms.
  advance(300);
  advance(20);
  EXPECT_DOUBLE_EQ(panel.getProgress(), 1.0);
  EXPECT_EQ(panel.x, -100);
  EXPECT_EQ(panel.y, 135);

  panel.showFor(2000);
  panel.setShown(true, 0);
  EXPECT_FALSE(panel.isHidePending());
}

TEST(UiStrings, ButtonLabelsInEveryLanguage) {
  addBuiltInUiStrings();
  loc::LocaleSetter german("de");
  EXPECT_STREQ(LOC_TR("ui_button_cancel"), "Abbrechen");
  EXPECT_STREQ(LOC_TR("ui_menu_about"), "&Info ...");
  loc::LocaleSetter spanish("es");
  EXPECT_STREQ(LOC_TR("ui_button_yes"), "S\xC3\xAD");
  loc::LocaleSetter french("fr");
  EXPECT_STREQ(LOC_TR("ui_wfiledialog_path"), "Chemin :");
  loc::LocaleSetter portuguese("pt");
  EXPECT_STREQ(LOC_TR("ui_button_next"), "Avan\xC3\xA7" "ar >");
  loc::LocaleSetter english("en");
  EXPECT_STREQ(LOC_TR_RAW("ui_getfileorfolderdialog_send_confirm"), "Do you want to send %S?");
}

}  // namespace
}  // namespace ui
