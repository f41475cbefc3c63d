#import <AppKit/NSBitmapImageRep.h>
#import <AppKit/NSImage.h>
#import <Foundation/NSArray.h>

#include <gtest/gtest.h>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/tqutil/NamedImage.h"
#include "tqcore/uilibs/ui/mac/ImageRepPixelBuffer.h"
#include "tqcore/uilibs/ui/mac/NamedNSImage.h"
#include "tqcore/uilibs/ui/mac/Screens.h"

namespace {

class ImageTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(testsupport::sharedTestApp(), nil); }
  void TearDown() override {
    ui::setBackingScaleFactorOverride(0);
    tqutil::setBackingScaleFactor(1);
  }
  os::AutoreleasePool pool;
};

NSBitmapImageRep* onlyRep(NSImage* image) {
  NSArray* reps = [image representations];
  return [reps count] == 1 ? [reps objectAtIndex:0] : nil;
}

TEST_F(ImageTest, BufferPixelsAreTheRepsBitmap) {
  ui::ImageRepPixelBuffer pb(rfb::Rect(5, 7, 9, 10));
  EXPECT_EQ(pb.getRect(), rfb::Rect(5, 7, 9, 10));
  ASSERT_NE(pb.rep(), nil);
  EXPECT_EQ([pb.rep() pixelsWide], 4);
  EXPECT_EQ([pb.rep() pixelsHigh], 3);
  EXPECT_EQ(pb.getData(), [pb.rep() bitmapData]);
  EXPECT_EQ(pb.getStride(), 4);

  pb.setPixel(rfb::Point(5, 7), pb.getPf().encodePixel(rfb::Colour{255, 0, 0, 255}, nullptr));
  NSUInteger p[4] = {0, 0, 0, 0};
  [pb.rep() getPixel:p atX:0 y:0];
  EXPECT_EQ(p[0], 255u);
  EXPECT_EQ(p[1], 0u);
  EXPECT_EQ(p[3], 255u);

  // The same size keeps rep and memory; a new size takes a fresh rep.
  NSBitmapImageRep* rep = pb.rep();
  uint8_t* data = pb.getData();
  pb.setSize(4, 3);
  EXPECT_EQ(pb.rep(), rep);
  EXPECT_EQ(pb.getData(), data);
  pb.setSize(6, 2);
  EXPECT_EQ(pb.getRect(), rfb::Rect(5, 7, 11, 9));
  EXPECT_EQ(pb.getData(), [pb.rep() bitmapData]);
  EXPECT_EQ(pb.getStride(), 6);
  EXPECT_EQ(pb.getPixel(rfb::Point(5, 7)), 0u);

  pb.setPf(rfb::PixelFormat::rgba32());
  pb.setSize(0, 0);
  EXPECT_EQ(pb.rep(), nil);
  EXPECT_EQ(pb.getData(), nullptr);
}

TEST_F(ImageTest, KeptContentsSurviveAResize) {
  ui::ImageRepPixelBuffer pb(rfb::Rect(0, 0, 2, 2));
  pb.setKeepContentsOnResize(true);
  const uint32_t red = pb.getPf().encodePixel(rfb::Colour{255, 0, 0, 255}, nullptr);
  pb.fillRect(pb.getRect(), red);
  pb.setSize(3, 1);
  EXPECT_EQ(pb.getPixel(rfb::Point(0, 0)), red);
  EXPECT_EQ(pb.getPixel(rfb::Point(1, 0)), red);
  EXPECT_EQ(pb.getPixel(rfb::Point(2, 0)), 0u);
}

TEST_F(ImageTest, AnotherPixelFormatIsRefused) {
  EXPECT_DEATH(
      {
        ui::ImageRepPixelBuffer pb(rfb::Rect(0, 0, 1, 1));
        pb.setPf(rfb::PixelFormat::rgb888());
      },
      "pf.equal\\(pf_\\)");
}

TEST_F(ImageTest, ImagesShowPixelsAtTheLogicalSize) {
  rfb::ManagedPixelBuffer src(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, 8, 6));
  src.fillRect(src.getRect(), src.pixelFromRGB(rfb::Colour{0, 0, 255, 255}));
  ui::setBackingScaleFactorOverride(2);
  NSImage* image = ui::makeNSImage(src);
  EXPECT_EQ([image size].width, 4);
  EXPECT_EQ([image size].height, 3);
  NSBitmapImageRep* rep = onlyRep(image);
  ASSERT_NE(rep, nil);
  EXPECT_EQ([rep pixelsWide], 8);
  NSUInteger p[4] = {0, 0, 0, 0};
  [rep getPixel:p atX:7 y:5];
  EXPECT_EQ(p[0], 0u);
  EXPECT_EQ(p[2], 255u);
  EXPECT_EQ(p[3], 255u);

  EXPECT_EQ([ui::makeNSImage(src, NSMakeSize(20, 10)) size].width, 20);
}

TEST_F(ImageTest, NamedImagesLoadTheDoubleFileOnADoubleScreen) {
  plat::setResourceDir(testsupport::sourceFile("tqcore/uilibs/ui/mac/testdata").c_str());
  ASSERT_TRUE(plat::ppmm.setInt(4, 10));
  tqutil::setBackingScaleFactor(2);
  ui::setBackingScaleFactorOverride(2);

  ui::NamedNSImagePtr dot = ui::getNamedImage("dot", ui::packImageSize(16, 16));
  ASSERT_TRUE(dot && dot->image);
  EXPECT_EQ(ui::getImageSize(dot), ui::packImageSize(16, 16));
  EXPECT_FALSE(dot->natural);
  NSBitmapImageRep* rep = onlyRep(dot->image.get());
  ASSERT_NE(rep, nil);
  EXPECT_EQ([rep pixelsWide], 32);
  EXPECT_EQ([rep pixelsHigh], 32);
  NSUInteger p[4] = {0, 0, 0, 0};
  [rep getPixel:p atX:3 y:3];
  EXPECT_EQ(p[1], 255u) << "the green @2x file";

  ui::NamedNSImagePtr again = ui::getNamedImage("dot", ui::packImageSize(16, 16));
  EXPECT_EQ(again->image.get(), dot->image.get());

  // Without a size: the natural entry, not the one made for 16 x 16.
  ui::NamedNSImagePtr natural = ui::getNamedImage("dot", 0);
  EXPECT_NE(natural.get(), dot.get());
  EXPECT_TRUE(natural->natural);
  EXPECT_EQ(ui::getImageSize(natural), ui::packImageSize(16, 16));
  EXPECT_EQ(ui::getNamedImage("dot", 0).get(), natural.get());

  // At 8 x 8 points the 16-pixel file serves.
  ui::NamedNSImagePtr small = ui::getNamedImage("dot", ui::packImageSize(8, 8));
  EXPECT_EQ(ui::getImageSize(small), ui::packImageSize(8, 8));
  EXPECT_EQ([onlyRep(small->image.get()) pixelsWide], 16);
}

TEST_F(ImageTest, EmptyAndMissingNamesGiveNoPicture) {
  plat::setResourceDir(testsupport::sourceFile("tqcore/uilibs/ui/mac/testdata").c_str());
  ui::NamedNSImagePtr empty = ui::getNamedImage("", 0);
  ASSERT_TRUE(empty && empty->image);
  EXPECT_EQ(ui::getImageSize(empty), 0u);
  EXPECT_EQ(ui::getNamedImage(nullptr, 0)->image.get(), empty->image.get());

  ui::NamedNSImagePtr missing = ui::getNamedImage("noSuchImage", 0);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->image.get(), nil);
  EXPECT_EQ(ui::getImageSize(missing), 0u);
  EXPECT_EQ(ui::getNamedImage("noSuchImage", 0).get(), missing.get());
  EXPECT_EQ(ui::getImageSize(ui::NamedNSImagePtr()), 0u);
}

}  // namespace
