#import <AppKit/NSImageView.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/uilibs/mui/mac/MuImageMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/testdata/MacElementTest.h"
#include "tqcore/uilibs/ui/mac/Screens.h"

namespace mui {
namespace {

rfb::ManagedPixelBuffer* filledBuffer(int w, int h, rfb::Colour colour) {
  auto* pb = new rfb::ManagedPixelBuffer(rfb::PixelFormat::rgba32(), rfb::Rect(0, 0, w, h));
  pb->fillRect(pb->getRect(), pb->getPf().encodePixel(colour, nullptr));
  return pb;
}

class MuImageMacTest : public MacAppTest {
protected:
  void TearDown() override { ui::setBackingScaleFactorOverride(0); }
};

TEST_F(MuImageMacTest, BufferSizeIsInPointsOfTheBackingScale) {
  std::unique_ptr<MuImageMac> image(new MuImageMac(nullptr, "img", nullptr, nullptr));
  EXPECT_EQ(image->getImageSize(), (Size{0, 0}));
  EXPECT_EQ([image->imageView() imageScaling], NSImageScaleNone);

  ui::setBackingScaleFactorOverride(2);
  image->setImageBuffer(filledBuffer(64, 48, {255, 0, 0, 255}), true);
  EXPECT_EQ(image->getImageSize(), (Size{32, 24}));
  EXPECT_EQ(image->getPreferredWidth(-1), 32);
  EXPECT_EQ(image->getPreferredHeight(-1), 24);
  EXPECT_NE([image->imageView() image], nil);
  ui::setBackingScaleFactorOverride(1);
  EXPECT_EQ(image->getImageSize(), (Size{64, 48}));
  EXPECT_STREQ(image->getTypeName(), "image");
}

TEST_F(MuImageMacTest, NamesAreKeptAndABufferForgetsThem) {
  std::unique_ptr<MuImageMac> image(
      new MuImageMac(nullptr, "img", "no-such-image-here", nullptr));
  EXPECT_STREQ(image->getImageName(), "no-such-image-here");
  EXPECT_EQ(image->getImageSize(), (Size{0, 0}));
  // The same name again loads again and keeps the name.
  EXPECT_FALSE(image->setImage("no-such-image-here", nullptr));
  EXPECT_STREQ(image->getImageName(), "no-such-image-here");

  image->setImageBuffer(filledBuffer(8, 8, {0, 0, 255, 255}), true);
  EXPECT_EQ(image->getImageName(), nullptr);
  EXPECT_NE(std::string(image->getStateText().str()).find("value <unknown>\n"),
            std::string::npos);
  // A buffer not owned stays the caller's; the one owned before is deleted.
  std::unique_ptr<rfb::ManagedPixelBuffer> mine(filledBuffer(4, 6, {0, 255, 0, 255}));
  image->setImageBuffer(mine.get(), false);
  EXPECT_EQ(image->getImageSize(), (Size{4, 6}));
  image->setImageBuffer(nullptr, false);
  EXPECT_EQ(image->getImageSize(), (Size{0, 0}));
  EXPECT_EQ([image->imageView() image], nil);
}

TEST_F(MuImageMacTest, TheImageShowsUnscaledInItsView) {
  testsupport::TestWindow window(NSMakeRect(100, 100, 200, 120));
  MuLayoutMac root(nullptr, "root", 0);
  root.setStyle(plat::Markup::Style());
  [[window.get() contentView] addSubview:root.layoutView()];
  MuImageMac* image = new MuImageMac(&root, "img", nullptr, nullptr);
  root.addChild(image);
  image->setImageBuffer(filledBuffer(20, 10, {255, 0, 0, 255}), true);
  root.setSize({200, 120});
  root.setChildSpec(image, MuLayout::Fixed | MuLayout::AlignStart, 60);
  root.layoutChildren();
  EXPECT_EQ(image->getSize(), (Size{20, 60}));

  testsupport::serveEventsFor(0.3);
  testsupport::Capture shot = testsupport::captureWindow(window.get());
  // Centred in its 20 x 60 view, the image keeps its 10 rows.
  EXPECT_TRUE(testsupport::pixelIs(shot, 10, 30, {255, 0, 0}));
  EXPECT_FALSE(testsupport::pixelIs(shot, 10, 5, {255, 0, 0}));
  [root.layoutView() removeFromSuperview];
}

}  // namespace
}  // namespace mui
