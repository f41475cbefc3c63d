#import <AppKit/NSButton.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSPopUpButton.h>
#import <AppKit/NSTextStorage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/mac/LabelledControl.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

const char* const kShort = "Name:";
const char* const kLong = "A label far too long to stay on one line of its narrow column";

NSPopUpButton* newPopUp() {
  NSPopUpButton* popUp = [[[NSPopUpButton alloc] initWithFrame:NSMakeRect(0, 0, 1, 1) pullsDown:NO]
      autorelease];
  [popUp addItemWithTitle:@"First choice"];
  return popUp;
}

NSButton* newButton(NSString* title) {
  NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  [button setTitle:title];
  return button;
}

int naturalWidth(NSView* control) {
  NSSize old = [control frame].size;
  [static_cast<id>(control) sizeToFit];
  int width = int(std::ceil([control frame].size.width));
  [control setFrameSize:old];
  return width;
}

class LabelledControlTest : public MacAppTest {
protected:
  const int gap = Mui::metrics().labelGap;
};

TEST_F(LabelledControlTest, WeightedWidthsSplitTheFreeWidthEqually) {
  NSPopUpButton* popUp = newPopUp();
  LabelledControl lc(kShort, popUp);
  MuLayout element(nullptr, "e", 0);
  MuCommonMac* common = new MuCommonMac(&element, lc.view(), {}, {});
  element.setCommon(std::unique_ptr<MuCommon>(common));
  lc.setInsets(common, {3, 2}, {3, 4});
  // The label starts the element: no left inset for the common object.
  EXPECT_EQ(common->getLeadingInset(), (Point{0, 2}));
  EXPECT_EQ(common->getTrailingInset(), (Point{3, 4}));

  lc.setWidths(-1, -1);
  [lc.view() setFrame:NSMakeRect(0, 0, 303, 30)];
  // Available 300 x 24: 150 each; the control's frame takes the insets.
  NSRect control = [popUp frame];
  EXPECT_EQ(control.origin.x, 150 - 3);
  EXPECT_EQ(control.origin.y, 0);
  EXPECT_EQ(control.size.width, 3 + 150 + 3);
  EXPECT_EQ(control.size.height, 30);
  NSRect label = [lc.label()->view() frame];
  EXPECT_EQ(label.origin.x, 0);
  EXPECT_EQ(label.size.width, 150 - gap);
  EXPECT_GT(label.size.height, 0);
  EXPECT_GE(label.origin.y, 0);
  EXPECT_LE(label.origin.y + label.size.height, 30);

  // Weights 1 and 3 share it a quarter to three quarters.
  LabelledControl::Frames frames = (lc.setWidths(-1, -3), lc.layout(300, 24));
  EXPECT_EQ(frames.control.origin.x, 75 - 3);
  EXPECT_EQ(frames.control.size.width, 3 + 225 + 3);
}

TEST_F(LabelledControlTest, ColumnsAtNaturalAndFixedWidths) {
  NSButton* button = newButton(@"Browse...");
  const int natural = naturalWidth(button);
  LabelledControl lc(kShort, button);
  const int lw = lc.labelWidth();
  ASSERT_GT(lw, 0);
  EXPECT_EQ(lc.preferredWidth(), natural + lw + gap);

  struct Case {
    int labelWidth, controlWidth, w;
    int controlX, controlWidthOut;
  } cases[] = {
      // Both natural, room to spare: the label column is the label and gap.
      {0, 0, 400, lw + gap, natural},
      // Both natural in a frame too narrow: the label column shrinks to
      // what the control leaves.
      {0, 0, natural + 10, 10, natural},
      // Narrower than the control itself: the label column is empty.
      {0, 0, natural - 5, 0, natural},
      // A fixed label column and a control taking the rest.
      {90, -1, 400, 90, 310},
      // A fixed control and a label column taking the rest.
      {-1, 120, 400, 280, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.labelWidth << "," << c.controlWidth << " in " << c.w);
    lc.setWidths(c.labelWidth, c.controlWidth);
    LabelledControl::Frames frames = lc.layout(c.w, 22);
    EXPECT_EQ(frames.control.origin.x, c.controlX);
    EXPECT_EQ(frames.control.size.width, c.controlWidthOut);
    EXPECT_EQ(frames.label.size.width, std::max(c.controlX - gap, 0));
  }
}

TEST_F(LabelledControlTest, ALongLabelWrapsInItsColumn) {
  NSPopUpButton* popUp = newPopUp();
  LabelledControl lc(kLong, popUp);
  LabelledControl oneLine(kShort, nil);
  const int lineHeight = oneLine.labelHeight(1000);
  ASSERT_GT(lineHeight, 0);
  EXPECT_EQ(lc.labelHeight(100000), lineHeight);

  lc.setWidths(100, -1);
  LabelledControl::Frames frames = lc.layout(400, 24);
  EXPECT_EQ(frames.label.size.width, 100 - gap);
  EXPECT_GE(frames.label.size.height, 3 * lineHeight);
  EXPECT_EQ(lc.labelHeight(400), int(frames.label.size.height));
  // The control keeps its place and height on the first line.
  EXPECT_EQ(frames.control.origin.x, 100);
  EXPECT_EQ(frames.control.origin.y, 0);
  EXPECT_EQ(frames.control.size.height, 24);
}

TEST_F(LabelledControlTest, WithoutALabelTheControlTakesTheWholeFrame) {
  NSButton* button = newButton(@"OK");
  LabelledControl lc(nullptr, button);
  MuLayout element(nullptr, "e", 0);
  MuCommonMac* common = new MuCommonMac(&element, lc.view(), {}, {});
  element.setCommon(std::unique_ptr<MuCommon>(common));
  lc.setInsets(common, {2, 1}, {2, 3});
  EXPECT_EQ(common->getLeadingInset(), (Point{2, 1}));
  EXPECT_EQ(lc.labelWidth(), 0);
  EXPECT_EQ(lc.labelHeight(100), 0);
  EXPECT_EQ(lc.preferredWidth(), naturalWidth(button) - 4);
  [lc.view() setFrame:NSMakeRect(0, 0, 104, 24)];
  EXPECT_TRUE(NSEqualRects([button frame], NSMakeRect(0, 0, 104, 24)));

  // Nothing to lay out and nothing to break without either.
  LabelledControl empty(nullptr, nil);
  [empty.view() setFrame:NSMakeRect(0, 0, 50, 20)];
  EXPECT_EQ([[empty.view() subviews] count], 0u);
}

TEST_F(LabelledControlTest, DisablingGreysTheLabelAndTheControl) {
  NSPopUpButton* popUp = newPopUp();
  LabelledControl lc(kShort, popUp);
  NSTextStorage* text = lc.label()->textStorage();
  auto colour = [&] {
    return [text attribute:NSForegroundColorAttributeName atIndex:0 effectiveRange:NULL];
  };
  EXPECT_EQ(colour(), [NSColor controlTextColor]);
  lc.setEnabled(false);
  EXPECT_EQ(colour(), [NSColor disabledControlTextColor]);
  EXPECT_FALSE([popUp isEnabled]);
  lc.setEnabled(true);
  EXPECT_EQ(colour(), [NSColor controlTextColor]);
  EXPECT_TRUE([popUp isEnabled]);
}

TEST_F(LabelledControlTest, ASecondControlIsFatal) {
  LabelledControl lc(kShort, newButton(@"One"));
  EXPECT_DEATH(lc.setControl(newButton(@"Two")), "!control");
}

}  // namespace
}  // namespace mui
