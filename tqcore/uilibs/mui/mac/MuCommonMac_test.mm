#import <AppKit/NSButton.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/LogCapture.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace mui {
namespace {

// A layout element whose platform part is a MuCommonMac over view.
std::unique_ptr<MuLayout> layoutOver(NSView* view, Point leading = {}, Point trailing = {}) {
  std::unique_ptr<MuLayout> layout(new MuLayout(nullptr, "root", 0));
  layout->setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(layout.get(), view, leading,
                                                              trailing)));
  return layout;
}

MuLayout* childLayoutOver(MuLayout* parent, const char* id, NSView* view) {
  MuLayout* child = new MuLayout(parent, id, 0);
  child->setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(child, view, {}, {})));
  parent->addChild(child);
  return child;
}

class MuCommonMacTest : public MacAppTest {};

TEST_F(MuCommonMacTest, SizeRoundTripsThroughTheInsets) {
  NSView* view = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  std::unique_ptr<MuLayout> element = layoutOver(view, {5, 4}, {5, 4});
  MuCommon* common = element->getCommon();
  common->setSize({120, 30});
  EXPECT_EQ([view frame].size.width, 130);
  EXPECT_EQ([view frame].size.height, 38);
  EXPECT_EQ(common->getSize(), (Size{120, 30}));

  // The default preferred size: one space on one line, also unconstrained.
  EXPECT_GT(common->getPreferredWidth(-1), 0);
  EXPECT_GT(common->getPreferredHeight(500), 0);
  EXPECT_EQ(common->getPreferredHeight(-1), common->getPreferredHeight(500));
}

TEST_F(MuCommonMacTest, PositionIsTopDownInFlippedAndPlainParents) {
  NSView* flipped = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 300, 200)] autorelease];
  NSView* view = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 40, 20)] autorelease];
  [flipped addSubview:view];
  std::unique_ptr<MuLayout> element = layoutOver(view, {2, 3}, {2, 3});
  MuCommon* common = element->getCommon();
  common->setPosition({10, 15});
  EXPECT_EQ([view frame].origin.x, 8);
  EXPECT_EQ([view frame].origin.y, 12);
  EXPECT_EQ(common->getPosition(), (Point{10, 15}));

  // A plain parent is warned about and positioning still goes on; reading
  // back turns the bottom-up origin top-down.
  NSView* plain = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 300, 200)] autorelease];
  NSView* other = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 40, 20)] autorelease];
  [plain addSubview:other];
  std::unique_ptr<MuLayout> second = layoutOver(other);
  testsupport::LogCapture log("commonmac", "*", 100);
  second->getCommon()->setPosition({10, 50});
  bool warned = false;
  for (const std::string& text : log.texts())
    warned |= text.find("Warning: ") != std::string::npos &&
              text.find("[[view superview] isFlipped]") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ([other frame].origin.y, 50);
  EXPECT_EQ(second->getCommon()->getPosition(), (Point{10, 200 - 50 - 20}));
}

TEST_F(MuCommonMacTest, EnablingTouchesOnlyControls) {
  NSView* plain = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  std::unique_ptr<MuLayout> a = layoutOver(plain);
  std::unique_ptr<MuLayout> b = layoutOver(button);
  a->getCommon()->setEnabled(false);
  b->getCommon()->setEnabled(false);
  EXPECT_FALSE([button isEnabled]);
  a->getCommon()->setVisible(false);
  EXPECT_TRUE([plain isHidden]);
  EXPECT_FALSE(a->getCommon()->isVisible());
}

TEST_F(MuCommonMacTest, FindElementPassesOverSpacers) {
  NSView* rootView = [[[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  NSView* firstView = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  NSView* innerView = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  NSView* foreign = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  std::unique_ptr<MuLayout> root = layoutOver(rootView);
  MuLayout* first = childLayoutOver(root.get(), "first", firstView);
  root->addChild(new MuSpacer(root.get(), 4, 4));
  MuLayout* second = childLayoutOver(root.get(), "second", [[[NSView alloc] init] autorelease]);
  MuLayout* inner = childLayoutOver(second, "inner", innerView);

  EXPECT_EQ(MuCommonMac::findElement(root.get(), rootView), root.get());
  EXPECT_EQ(MuCommonMac::findElement(root.get(), firstView), first);
  EXPECT_EQ(MuCommonMac::findElement(root.get(), innerView), inner);
  EXPECT_EQ(MuCommonMac::findElement(root.get(), foreign), nullptr);
  EXPECT_EQ(MuCommonMac::getView(first, true), firstView);
}

TEST_F(MuCommonMacTest, LookupsWithoutAPlatformPartAreFatalWhereOneIsNeeded) {
  MuSpacer spacer(nullptr, 1, 1);
  EXPECT_EQ(MuCommonMac::getView(&spacer, false), nil);
  EXPECT_DEATH(MuCommonMac::getView(&spacer, true), "!assertCommon \\|\\| c");
  EXPECT_DEATH(MuCommonMac::getView(nullptr, false), "'element'");
}

}  // namespace
}  // namespace mui
