#include "tqcore/uilibs/mui/mac/MuSplitterMac.h"

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {
namespace {

// A pane: a layout over a flipped view of its own (released with it).
class Pane : public MuLayout {
public:
  Pane(MuContainer* parent, const char* id)
      : MuLayout(parent, id, 0),
        view([[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)]) {
    setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view, {}, {})));
  }
  ~Pane() override { [view release]; }
  NSView* view;
};

// The colour's components are truncated, the drawing's rounded: checks
// allow one step.
testsupport::Rgba rgbaOf(const char* colour) {
  plat::Color c = ui::getRGB(ui::getNSColor(colour, "#808080"));
  return testsupport::Rgba{uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), 255};
}

class MuSplitterMacTest : public MacToolkitTest {
protected:
  void SetUp() override {
    MacToolkitTest::SetUp();
    if (HasFatalFailure())
      return;
    // The view's click timer needs the thread's timers, as the loop has them.
    if (!plat::TimerManager::currentOrNull()) timers.reset(new plat::TimerManager());
    window_.reset(new testsupport::TestWindow(NSMakeRect(100, 100, 400, 200)));
  }

  // A splitter of three panes 80, 100 and the rest wide, in the window.
  std::unique_ptr<MuSplitterMac> splitter(int style) {
    std::unique_ptr<MuSplitterMac> s(
        static_cast<MuSplitterMac*>(MuSplitterMac::create(nullptr, "split", false, style, 0)));
    [[window_->get() contentView] addSubview:s->getView()];
    s->setSize(Size{360, 120});
    for (const char* id : {"a", "b", "c"}) s->addChild(new Pane(s.get(), id));
    s->setPaneLimits(0, 20, 80);
    s->setPaneLimits(1, 20, 100);
    s->setPaneLimits(2, 20, 20);
    return s;
  }

  std::unique_ptr<plat::TimerManager> timers;
  std::unique_ptr<testsupport::TestWindow> window_;
};

TEST_F(MuSplitterMacTest, DividersAreDrawnWhereTheGenericSplitterPutsThem) {
  std::unique_ptr<MuSplitterMac> solid = splitter(0);
  EXPECT_EQ(std::string(solid->getTypeName()), "splitter");
  EXPECT_EQ(solid->getDividerThickness(), 5);
  ASSERT_EQ(solid->getDividerPosition(0), 80);
  ASSERT_EQ(solid->getDividerPosition(1), 185);
  EXPECT_EQ([static_cast<Pane*>(solid->getChild(1))->view superview], solid->getView());
  // GNUstep's captures read the window's buffer: draw it first.
  [window_->get() display];
  testsupport::Capture shot = testsupport::captureView(solid->getView());
  testsupport::Rgba divider = rgbaOf("disabledText");
  for (int i = 0; i < 2; i++) {
    int x = solid->getDividerPosition(i);
    for (int y : {0, 60, 119}) {
      EXPECT_FALSE(testsupport::pixelIs(shot, x - 1, y, divider, 1)) << "divider " << i;
      for (int d = 0; d < 5; d++) EXPECT_TRUE(testsupport::pixelIs(shot, x + d, y, divider, 1));
      EXPECT_FALSE(testsupport::pixelIs(shot, x + 5, y, divider, 1)) << "divider " << i;
    }
  }
  solid.reset();

  // Style 2: three points, the middle one "disabledText" between two
  // one-point "contentBg" edges.
  std::unique_ptr<MuSplitterMac> twoTone = splitter(2);
  EXPECT_EQ(twoTone->getDividerThickness(), 3);
  [window_->get() display];
  shot = testsupport::captureView(twoTone->getView());
  int x = twoTone->getDividerPosition(0);
  EXPECT_TRUE(testsupport::pixelIs(shot, x, 50, rgbaOf("contentBg"), 1));
  EXPECT_TRUE(testsupport::pixelIs(shot, x + 1, 50, divider, 1));
  EXPECT_TRUE(testsupport::pixelIs(shot, x + 2, 50, rgbaOf("contentBg"), 1));
}

TEST_F(MuSplitterMacTest, DragTurnsTheCursorRectanglesOffAndPanesComeBackInOrder) {
  std::unique_ptr<MuSplitterMac> s = splitter(0);
  NSWindow* window = window_->get();
  NSView* view = s->getView();
  ASSERT_TRUE([window areCursorRectsEnabled]);

  // Press on the first divider, drag it 30 points right, let go.
  NSPoint origin = [view convertPoint:NSZeroPoint toView:nil];
  double top = [[window contentView] frame].size.height - origin.y;
  double left = origin.x;
  [view mouseDown:testsupport::mouseEvent(window, NSLeftMouseDown, left + 82, top + 10)];
  EXPECT_TRUE(s->isDragging());
  EXPECT_FALSE([window areCursorRectsEnabled]);
  [view mouseDragged:testsupport::mouseEvent(window, NSLeftMouseDragged, left + 112, top + 10)];
  [view mouseUp:testsupport::mouseEvent(window, NSLeftMouseUp, left + 112, top + 10)];
  EXPECT_FALSE(s->isDragging());
  EXPECT_TRUE([window areCursorRectsEnabled]);
  EXPECT_EQ(s->getDividerPosition(0), 110);

  // Hidden, the first pane's view leaves; shown, it is back below the others.
  NSView* first = static_cast<Pane*>(s->getChild(0))->view;
  s->setPaneVisible(false, 0);
  EXPECT_EQ([first superview], nil);
  EXPECT_EQ(s->getDividerSize(0), 0);
  s->setPaneVisible(true, 0);
  ASSERT_EQ([[view subviews] count], 3u);
  EXPECT_EQ([[view subviews] objectAtIndex:0], first);
  EXPECT_EQ([first frame].size.width, 110);

  // The middle pane comes back above the first.
  NSView* middle = static_cast<Pane*>(s->getChild(1))->view;
  s->setPaneVisible(false, 1);
  s->setPaneVisible(true, 1);
  EXPECT_EQ([[view subviews] objectAtIndex:1], middle);
}

}  // namespace
}  // namespace mui
