#include "tqcore/uilibs/muimisc/mac/ProgressBarMac.h"

#include <gtest/gtest.h>

#include <memory>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace muimisc {
namespace {

// A bar that counts its drawings.
struct CountingBar : ProgressBarMac {
  CountingBar() : ProgressBarMac(nullptr, "bar") {}
  void draw() override {
    ++draws;
    ProgressBarMac::draw();
  }
  int draws = 0;
};

// A window whose flipped content shows view at (10, 10), 200 × 10.
struct BarWindow {
  explicit BarWindow(NSView* view) : app(testsupport::sharedTestApp()), window(NSMakeRect(100, 100, 220, 30)) {
    NSView* content = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 220, 30)] autorelease];
    [window.get() setContentView:content];
    [content addSubview:view];
  }
  NSApplication* app;
  testsupport::TestWindow window;
};

TEST(ProgressBarMac, DrawsTheFilledPartAndTheRestAndRepaintsOnlyWhenTheFillMoves) {
  os::AutoreleasePool pool;
  CountingBar bar;
  BarWindow w(bar.view());
  bar.setPosition({10, 10});
  bar.setSize({200, 10});
  [w.window.get() display];

  bar.setValue(32767);
  EXPECT_EQ(bar.getFilledWidth(), 99);
  [w.window.get() displayIfNeeded];
  testsupport::Capture shot = testsupport::captureView(bar.view());
  ASSERT_EQ(shot.width(), 200);
  EXPECT_TRUE(testsupport::pixelIs(shot, 50, 5, {0x28, 0x8c, 0xf4}, 1));
  EXPECT_TRUE(testsupport::pixelIs(shot, 98, 5, {0x28, 0x8c, 0xf4}, 1));
  EXPECT_TRUE(testsupport::pixelIs(shot, 99, 5, {0xd0, 0xd0, 0xd0}, 1));
  EXPECT_TRUE(testsupport::pixelIs(shot, 150, 5, {0xd0, 0xd0, 0xd0}, 1));

  // 32700 fills 99 pixels as 32767 does: no drawing; 65535 fills them all.
  int before = bar.draws;
  bar.setValue(32700);
  [w.window.get() displayIfNeeded];
  EXPECT_EQ(bar.draws, before);
  bar.setValue(65535);
  [w.window.get() displayIfNeeded];
  EXPECT_EQ(bar.draws, before + 1);
  shot = testsupport::captureView(bar.view());
  EXPECT_TRUE(testsupport::pixelIs(shot, 199, 5, {0x28, 0x8c, 0xf4}, 1));

  // A wider bar recomputes its fill from the value and redraws whole.
  bar.setValue(32767);
  bar.setSize({210, 10});
  EXPECT_EQ(bar.getFilledWidth(), 104);
  before = bar.draws;
  [w.window.get() displayIfNeeded];
  EXPECT_EQ(bar.draws, before + 1);
}

TEST(ProgressBarMac, TheInstalledCreatorMakesACocoaBar) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  NSView* parentView = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 100, 20)] autorelease];
  std::unique_ptr<mui::MuLayout> root(new mui::MuLayout(nullptr, "root", 0));
  root->setCommon(std::unique_ptr<mui::MuCommon>(new mui::MuCommonMac(root.get(), parentView, {}, {})));
  installProgressBarMacCreator();
  ProgressBar* bar = ProgressBar::create(root.get(), "progress");
  ASSERT_NE(dynamic_cast<ProgressBarMac*>(bar), nullptr);
  EXPECT_EQ(root->getChild(0), bar);
  NSView* view = mui::MuCommonMac::getView(bar, true);
  EXPECT_TRUE([view isKindOfClass:[CustomViewOC class]]);
  EXPECT_TRUE([view isFlipped]);
  progressBarFactory = nullptr;
}

}  // namespace
}  // namespace muimisc
