#include "tqcore/uilibs/mui/mac/MuFrameMac.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {
namespace {

// A frame of 100 × 60 at (10, 10) in a window's flipped content.
struct FrameFixture {
  FrameFixture(int style, const char* label = nullptr)
      : app(testsupport::sharedTestApp()),
        window(NSMakeRect(100, 100, 140, 90)),
        frame(new MuFrameMac(nullptr, "frame", label, style)) {
    NSView* content = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 140, 90)] autorelease];
    [window.get() setContentView:content];
    [content addSubview:MuCommonMac::getView(frame.get(), true)];
    frame->setPosition({10, 10});
    frame->setSize({100, 60});
  }
  ~FrameFixture() { [MuCommonMac::getView(frame.get(), true) removeFromSuperview]; }
  testsupport::Capture shot() {
    [window.get() display];
    return testsupport::captureView(MuCommonMac::getView(frame.get(), true));
  }
  NSApplication* app;
  testsupport::TestWindow window;
  std::unique_ptr<MuFrameMac> frame;
};

testsupport::Rgba rgbOf(NSColor* colour) {
  plat::Color c = ui::getRGB(colour);
  return testsupport::Rgba{uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), 255};
}

TEST(MuFrameMac, BorderLinesFollowTheStyleAndTheBackgroundFills) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  testsupport::Rgba grey = rgbOf([NSColor systemGrayColor]);
  struct Case {
    int style;
    bool top, bottom, sides;
  } cases[] = {
      {MuFrame::Plain, false, false, false},
      {MuFrame::Header, false, true, false},
      {MuFrame::Footer, true, false, false},
      {MuFrame::Bordered, true, true, true},
  };
  for (const Case& c : cases) {
    FrameFixture f(c.style);
    testsupport::Capture shot = f.shot();
    testsupport::Rgba inside = shot.pixelAt(50, 30);
    EXPECT_NE(inside, grey) << c.style;
    auto edge = [&](int x, int y, bool line) {
      return testsupport::pixelIs(shot, x, y, line ? grey : inside, 1);
    };
    EXPECT_TRUE(edge(50, 0, c.top)) << c.style;
    EXPECT_TRUE(edge(50, 1, false)) << c.style;
    EXPECT_TRUE(edge(50, 59, c.bottom)) << c.style;
    EXPECT_TRUE(edge(50, 58, false)) << c.style;
    EXPECT_TRUE(edge(0, 30, c.sides)) << c.style;
    EXPECT_TRUE(edge(99, 30, c.sides)) << c.style;
    EXPECT_TRUE(edge(1, 30, false)) << c.style;
  }

  // A background colour of the style fills the frame inside its lines.
  FrameFixture f(MuFrame::Bordered);
  f.frame->setBackground("#ff0000");
  testsupport::Capture shot = f.shot();
  EXPECT_TRUE(testsupport::pixelIs(shot, 50, 30, {255, 0, 0}, 1));
  EXPECT_TRUE(testsupport::pixelIs(shot, 50, 0, grey, 1));
}

// A child whose preferred size is fixed.
struct Fixed : MuLayout {
  Fixed(MuContainer* parent) : MuLayout(parent, "child", 0) {
    view = [[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)];
    setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view, {}, {})));
  }
  ~Fixed() override { [view release]; }
  int getPreferredWidth(int) const override { return 40; }
  int getPreferredHeight(int) const override { return 20; }
  NSView* view;
};

TEST(MuFrameMac, TitledBoxAndSizesWithAndWithoutAChild) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  MuFrameMac fresh(nullptr, "fresh", "Options", MuFrame::Titled);
  int freshW = fresh.getPreferredWidth(-1), freshH = fresh.getPreferredHeight(-1);
  FrameFixture titled(MuFrame::Titled, "Options");
  NSBox* box = titled.frame->box();
  ASSERT_NE(box, nil);
  EXPECT_TRUE([os::nsStringFromUtf8("Options") isEqual:[box title]]);
  EXPECT_EQ([box titlePosition], NSAtTop);
  EXPECT_EQ([box contentView], titled.frame->background());
  EXPECT_STREQ(titled.frame->getTypeName(), "frame");

  // Without a child the frame is its decoration: the box's border and title
  // and the margins.
  Size m = titled.frame->getMargins();
  NSRect inner = [titled.frame->background() bounds];
  int decoW = 100 - int(inner.size.width) + 2 * m.width;
  int decoH = 60 - int(inner.size.height) + 2 * m.height;
  EXPECT_GT(decoH, 2 * m.height);  // the title takes room
  EXPECT_EQ(titled.frame->getPreferredWidth(-1), decoW);
  EXPECT_EQ(titled.frame->getPreferredHeight(-1), decoH);
  // The same before the frame was ever sized.
  EXPECT_EQ(freshW, decoW);
  EXPECT_EQ(freshH, decoH);

  // A child adds its own size, lies inside the margins and below the title.
  titled.frame->setMargins({3, 2});
  Fixed* child = new Fixed(titled.frame.get());
  titled.frame->addChild(child);
  EXPECT_EQ([child->view superview], titled.frame->background());
  inner = [titled.frame->background() bounds];
  EXPECT_EQ(titled.frame->getPreferredWidth(-1), 40 + 100 - int(inner.size.width) + 6);
  EXPECT_EQ(titled.frame->getPreferredHeight(-1), 20 + 60 - int(inner.size.height) + 4);
  EXPECT_EQ([child->view frame].origin.x, 3);
  EXPECT_EQ([child->view frame].origin.y, 2);
  EXPECT_EQ(child->getSize(), (Size{int(inner.size.width) - 6, int(inner.size.height) - 4}));
  // In the frame's coordinates the child sits below the title.
  Point origin = titled.frame->getChildOrigin();
  EXPECT_GT(origin.y, 0);
  EXPECT_EQ(child->getPosition(), (Point{origin.x + 3, origin.y + 2}));
  titled.frame->removeChild(child);
  EXPECT_EQ(titled.frame->getChildCount(), 0);

  // A box without a label has no title; a plain frame is only its margins.
  FrameFixture untitled(MuFrame::Titled);
  EXPECT_EQ([untitled.frame->box() titlePosition], NSNoTitle);
  FrameFixture plain(MuFrame::Plain);
  EXPECT_EQ(plain.frame->box(), nil);
  m = plain.frame->getMargins();
  EXPECT_EQ(plain.frame->getPreferredWidth(-1), 2 * m.width);
  EXPECT_EQ(plain.frame->getPreferredHeight(-1), 2 * m.height);
  EXPECT_EQ(plain.frame->getChildOrigin(), (Point{0, 0}));
}

struct Recorder : tqutil::MouseCallback {
  bool mouseEvent(const tqutil::MouseEvent& e) override {
    codes.push_back(e.code);
    return true;
  }
  std::vector<int> codes;
};

TEST(MuFrameMac, MouseEventsOfTheBackgroundReachTheElement) {
  os::AutoreleasePool pool;
  std::unique_ptr<plat::TimerManager> timers;
  if (!plat::TimerManager::currentOrNull())
    timers.reset(new plat::TimerManager());
  FrameFixture f(MuFrame::Plain);
  Recorder recorder;
  f.frame->setMouseCallback(&recorder);
  NSWindow* w = f.window.get();
  testsupport::sendEvent(testsupport::mouseEvent(w, NSLeftMouseDown, 30, 30));
  testsupport::sendEvent(testsupport::mouseEvent(w, NSLeftMouseUp, 30, 30));
  EXPECT_EQ(recorder.codes, (std::vector<int>{0, 1}));
  EXPECT_EQ([f.frame->background() menuForEvent:testsupport::mouseEvent(w, NSRightMouseDown, 30, 30)],
            nil);
  EXPECT_EQ(recorder.codes, (std::vector<int>{0, 1, 6}));
  f.frame->mouseHandler().cancelClickTimer();
}

TEST(MuiMac, TheMacMetricsReplaceFourGenericOnes) {
  MuiMac mui;
  const Mui::Metrics& d = Mui::getDesignMetrics();
  std::vector<int> design = {d.spacing,      d.labelGap,       d.dialogMargin,    d.frameMargin,
                             d.buttonHeight, d.buttonMinWidth, d.listColumnWidth, d.sectionGap};
  EXPECT_EQ(design, (std::vector<int>{20, 8, 32, 24, 48, 136, 32, 38}));
  EXPECT_EQ(Mui::metrics().frameMargin, Mui::scaled(24));
  EXPECT_EQ(Mui::metrics().sectionGap, Mui::scaled(38));
}

}  // namespace
}  // namespace mui
