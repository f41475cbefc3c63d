#include "tqcore/uilibs/mui/mac/MuScrollMac.h"

#import <AppKit/NSClipView.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuiMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {
namespace {

// A child of a fixed preferred size over a flipped view.
class Block : public MuElement {
public:
  Block(MuContainer* parent, int width, int height)
      : MuElement(parent, "block", nullptr),
        view_([[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)]),
        width_(width),
        height_(height) {
    setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view_, {}, {})));
  }
  ~Block() override { [view_ release]; }
  int getPreferredWidth(int) const override { return width_; }
  int getPreferredHeight(int) const override { return height_; }
  NSView* view() const { return view_; }

private:
  NSView* view_;
  int width_;
  int height_;
};

class MuScrollMacTest : public MacCreatorsTest {
protected:
  void SetUp() override {
    MacCreatorsTest::SetUp();
    if (HasFatalFailure())
      return;
    window.reset(new testsupport::TestWindow(NSMakeRect(100, 100, 400, 300)));
  }

  // A scroll of style in the test window, sized 200 × 150.
  std::unique_ptr<MuScrollMac> makeScroll(int style) {
    std::unique_ptr<MuScrollMac> scroll(
        static_cast<MuScrollMac*>(muScrollFactory(nullptr, "scroll", style)));
    [[window->get() contentView] addSubview:scroll->getScrollView()];
    scroll->setSize({200, 150});
    return scroll;
  }

  std::unique_ptr<testsupport::TestWindow> window;
};

TEST_F(MuScrollMacTest, ScrollersFollowWhetherTheChildFits) {
  std::unique_ptr<MuScrollMac> scroll = makeScroll(MuScroll::ScrollVertical |
                                                   MuScroll::ScrollHorizontal);
  NSScrollView* view = scroll->getScrollView();
  EXPECT_STREQ(scroll->getTypeName(), "scroll");
  EXPECT_GT(scroll->getVerticalScrollerWidth(), 0);
  EXPECT_GT(scroll->getHorizontalScrollerHeight(), 0);
  EXPECT_EQ(scroll->getBorderSize(), Size()) << "no border asked for";

  Block* small = new Block(scroll.get(), 100, 50);
  scroll->addChild(small);
  EXPECT_EQ([view documentView], small->view());
  EXPECT_FALSE([view hasHorizontalScroller]);
  EXPECT_FALSE([view hasVerticalScroller]);
  EXPECT_EQ(small->getSize(), (Size{200, 150})) << "a child that fits gets the whole view";

  // A larger child replaces it and needs both bars; its size is its own.
  Block* large = new Block(scroll.get(), 400, 300);
  scroll->addChild(large);
  EXPECT_EQ([view documentView], large->view());
  EXPECT_TRUE([view hasHorizontalScroller]);
  EXPECT_TRUE([view hasVerticalScroller]);
  EXPECT_EQ(large->getSize(), (Size{400, 300}));

  // Growing the view's frame lays the child out again: now it fits.
  [view setFrameSize:NSMakeSize(500, 400)];
  EXPECT_FALSE([view hasHorizontalScroller]);
  EXPECT_FALSE([view hasVerticalScroller]);
  EXPECT_EQ(large->getSize(), (Size{500, 400}));
}

TEST_F(MuScrollMacTest, ScrollingMovesTheVisibleOriginAndTheChildOrigin) {
  std::unique_ptr<MuScrollMac> scroll = makeScroll(MuScroll::ScrollVertical |
                                                   MuScroll::ScrollHorizontal);
  Block* large = new Block(scroll.get(), 600, 500);
  scroll->addChild(large);
  EXPECT_EQ(scroll->getVisibleRect(), Point());

  scroll->scrollTo({50, 40});
  EXPECT_EQ(scroll->getVisibleRect(), (Point{50, 40}));
  EXPECT_EQ(scroll->getChildOrigin(), (Point{-50, -40}));
  EXPECT_EQ(large->getPosition(), (Point{-50, -40}));
}

TEST_F(MuScrollMacTest, BorderIsABezelOfPositiveWidthTakenFromTheChild) {
  std::unique_ptr<MuScrollMac> scroll = makeScroll(MuScroll::ScrollVertical | MuScroll::Border);
  EXPECT_EQ([scroll->getScrollView() borderType], NSBezelBorder);
  Size border = scroll->getBorderSize();
  EXPECT_GT(border.width, 0);
  EXPECT_GT(border.height, 0);

  Block* small = new Block(scroll.get(), 10, 10);
  scroll->addChild(small);
  EXPECT_EQ(small->getSize(), (Size{200 - 2 * border.width, 150 - 2 * border.height}));
  EXPECT_EQ(scroll->getChromeSize(), (Size{2 * border.width + scroll->getVerticalScrollerWidth(),
                                           2 * border.height}));
}

TEST_F(MuScrollMacTest, RemovingTheChildLeavesAnEmptyViewThatLaysOutNothing) {
  std::unique_ptr<MuScrollMac> scroll = makeScroll(MuScroll::ScrollVertical);
  Block* child = new Block(scroll.get(), 100, 500);
  scroll->addChild(child);
  EXPECT_TRUE([scroll->getScrollView() hasVerticalScroller]);
  scroll->removeChild(child);
  EXPECT_EQ([scroll->getScrollView() documentView], nil);
  EXPECT_EQ(scroll->getChildCount(), 0);
  scroll->setSize({300, 200});
  scroll->relayout();
  EXPECT_EQ(scroll->getSize(), (Size{300, 200}));

  // Deleting every child empties the view as well.
  scroll->addChild(new Block(scroll.get(), 1, 1));
  scroll->deleteChildren();
  EXPECT_EQ([scroll->getScrollView() documentView], nil);
}

TEST_F(MuScrollMacTest, StyleBackgroundIsDrawnWithAFallback) {
  std::unique_ptr<MuScrollMac> scroll = makeScroll(0);
  NSScrollView* view = scroll->getScrollView();
  EXPECT_FALSE([view drawsBackground]);

  scroll->setBackground("#ff0000");
  EXPECT_TRUE([view drawsBackground]);
  EXPECT_EQ(ui::getRGB([view backgroundColor]), ui::getRGB(ui::getNSColor("#ff0000", nullptr)));

  scroll->setBackground(nullptr);
  EXPECT_EQ(ui::getRGB([view backgroundColor]), ui::getRGB(ui::getNSColor("contentBg", nullptr)));
}

}  // namespace
}  // namespace mui
