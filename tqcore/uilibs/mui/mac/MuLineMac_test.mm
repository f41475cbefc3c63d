#import <AppKit/NSBox.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/MuLineMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"

namespace mui {
namespace {

class MuLineMacTest : public MacRootTest {};

TEST_F(MuLineMacTest, AnEtchedLineIsAGrooveBoxOfThicknessTwo) {
  MuLineMac* line = new MuLineMac(&root, "sep", true, true, 9);
  root.addChild(line);
  ASSERT_NE(line->box(), nil);
  EXPECT_EQ(line->lineView(), nil);
  EXPECT_EQ(MuCommonMac::getView(line, true), line->box());
  EXPECT_EQ([line->box() borderType], NSGrooveBorder);
  EXPECT_EQ([line->box() titlePosition], NSNoTitle);
  for (int given : {0, 5, -3}) {
    line->setThickness(given);
    EXPECT_EQ(line->getThickness(), 2u) << given;
    EXPECT_EQ(line->getPreferredHeight(-1), 2) << given;
  }
  EXPECT_STREQ(line->getTypeName(), "line");
}

TEST_F(MuLineMacTest, APlainLineIsFilledWithItsTextColour) {
  testsupport::TestWindow window(NSMakeRect(100, 100, 100, 60));
  [[window.get() contentView] addSubview:root.layoutView()];
  MuLineMac* line = new MuLineMac(&root, "rule", true, false, 3);
  root.addChild(line);
  ASSERT_NE(line->lineView(), nil);
  EXPECT_EQ(line->box(), nil);
  line->setThickness(4);
  EXPECT_EQ(line->getPreferredHeight(-1), 4);
  line->setTextColour("#ff0000");
  root.setSize({100, 60});
  EXPECT_EQ(line->getSize(), (Size{100, 4}));

  testsupport::serveEventsFor(0.3);
  testsupport::Capture shot = testsupport::captureWindow(window.get());
  EXPECT_TRUE(testsupport::pixelIs(shot, 50, 1, {255, 0, 0}));
  EXPECT_FALSE(testsupport::pixelIs(shot, 50, 10, {255, 0, 0}));
  [root.layoutView() removeFromSuperview];
}

}  // namespace
}  // namespace mui
