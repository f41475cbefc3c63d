#import <AppKit/NSView.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/MuLineMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

// Records the element mouse events it is given, answering as told.
struct MouseRecorder : tqutil::MouseCallback {
  bool mouseEvent(const tqutil::MouseEvent& event) override {
    events.push_back(event);
    return answer;
  }
  std::vector<tqutil::MouseEvent> events;
  bool answer = true;
};

class MuLayoutMacTest : public MacRootTest {};

TEST_F(MuLayoutMacTest, AnEmptyLayoutHasNothingToLayOut) {
  EXPECT_TRUE([root.layoutView() isFlipped]);
  EXPECT_FALSE([root.layoutView() autoresizesSubviews]);
  EXPECT_EQ(root.getChildCount(), 0);
  root.setSize({50, 40});
  root.relayout();
  EXPECT_EQ([[root.layoutView() subviews] count], 0u);
  EXPECT_STREQ(root.getTypeName(), "layout");
}

TEST_F(MuLayoutMacTest, ChildViewsComeAndGoWithTheirElementsAndFollowTheFrame) {
  MuLineMac* first = new MuLineMac(&root, "first", true, false, 10);
  root.addChild(first);
  root.addChild(new MuSpacer(&root, 0, 6));  // no view of its own
  MuLayoutMac* inner = new MuLayoutMac(&root, "inner", 1);
  root.addChild(inner);
  root.setChildSpec(inner, MuLayout::Stretch, 1);
  NSView* firstView = MuCommonMac::getView(first, true);
  NSArray* subviews = [root.layoutView() subviews];
  ASSERT_EQ([subviews count], 2u);
  EXPECT_EQ([subviews objectAtIndex:0], firstView);
  EXPECT_EQ([subviews objectAtIndex:1], inner->layoutView());

  // A frame change alone lays the children out: the stretching child takes
  // what the line, the spacer and the spacing leave.
  int spacing = root.getSpacing();
  [root.layoutView() setFrameSize:NSMakeSize(120, 100)];
  EXPECT_EQ(first->getSize(), (Size{120, 10}));
  EXPECT_EQ(inner->getPosition(), (Point{0, 10 + spacing + 6 + spacing}));
  EXPECT_EQ(inner->getSize().height, 100 - (10 + spacing + 6 + spacing));
  [root.layoutView() setFrameSize:NSMakeSize(80, 60)];
  EXPECT_EQ(first->getSize(), (Size{80, 10}));
  EXPECT_EQ(inner->getSize().height, 60 - (10 + spacing + 6 + spacing));

  // Removing takes the view out; an element that is no child is ignored.
  MuLineMac stranger(nullptr, "stranger", true, false, 1);
  root.removeChild(&stranger);
  EXPECT_EQ(root.getChildCount(), 3);
  [firstView retain];
  root.removeChild(first);
  EXPECT_EQ([firstView superview], nil);
  [firstView release];
  EXPECT_EQ(root.getChildCount(), 2);
  EXPECT_EQ(inner->getPosition(), (Point{0, 6 + spacing}));
}

TEST_F(MuLayoutMacTest, MouseEventsReachTheElementsMouseCallback) {
  testsupport::TestWindow window(NSMakeRect(100, 100, 200, 120));
  [[window.get() contentView] addSubview:root.layoutView()];
  root.setSize({200, 120});
  // The handler's click timer needs the thread's timers.
  std::unique_ptr<plat::TimerManager> timers;
  if (!plat::TimerManager::currentOrNull())
    timers.reset(new plat::TimerManager());
  MouseRecorder recorder;
  root.setMouseCallback(&recorder);
  // The content view is not flipped: the layout fills it, so its
  // top-down points are the window's.
  testsupport::sendEvent(testsupport::mouseEvent(window.get(), NSLeftMouseDown, 30, 20));
  testsupport::sendEvent(testsupport::mouseEvent(window.get(), NSLeftMouseUp, 30, 20));
  ASSERT_GE(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[0].code, tqutil::MouseEvent::ButtonDown);
  EXPECT_EQ(recorder.events[0].x, 30);
  EXPECT_EQ(recorder.events[0].y, 20);
  EXPECT_EQ(recorder.events[1].code, tqutil::MouseEvent::ButtonUp);
  root.setMouseCallback(nullptr);
  root.mouseHandler().cancelClickTimer();
  [root.layoutView() removeFromSuperview];
}

}  // namespace
}  // namespace mui
