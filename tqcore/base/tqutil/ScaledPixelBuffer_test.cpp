/*
 * Checks ScaledPixelBuffer against a source that logs each region it is asked to update. It covers
 * pass-through reads at equal size and format, a converted copy after a format change, partial
 * rescaling driven by changed rectangles, and nine-patch and composing draws.
 */
#include "tqcore/base/tqutil/ScaledPixelBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/rfb/PixelAccess.h"
#include "tqcore/base/tqutil/testdata/Fixtures.h"

namespace {

using rfb::ManagedPixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using tqutil::ScaledPixelBuffer;

// A source that records the regions it is told about.
class Source : public ManagedPixelBuffer {
public:
  Source(const PixelFormat& pf, const Rect& r) : ManagedPixelBuffer(pf, r) {}
  // Keeps the extents of every region as text, so a test can see which source area the view asked
  // for.
  void regionChanged(const rfb::Region* region) override {
    const pixman_box16_t* e = pixman_region_extents(const_cast<rfb::Region*>(region));
    seen.push_back(Rect(rfb::RgnRect(*e)).str().str());
  }
  std::vector<std::string> seen;
};

// Every pixel of the buffer's rectangle, row by row, each loaded as bpp / 8 bytes.
std::vector<uint32_t> read(const rfb::PixelBuffer& pb) {
  std::vector<uint32_t> out;
  for (int y = pb.getRect().tl.y; y < pb.getRect().br.y; y++)
    for (int x = pb.getRect().tl.x; x < pb.getRect().br.x; x++)
      out.push_back(rfb::loadPixel(pb.getPixelsR(Rect(x, y, x + 1, y + 1), nullptr), pb.getPf().bpp / 8));
  return out;
}

TEST(ScaledPixelBuffer, SameSizeAndFormatReadsThrough) {
  Source src(PixelFormat::rgb888(), Rect(2, 3, 6, 7));
  src.fillRect(src.getRect(), 0x123456);
  ScaledPixelBuffer view(&src, Point(4, 4), true);
  EXPECT_TRUE(view.isPassThrough());
  // Equal pointers show that no copy is made: view pixel (1,1) is moved to the source's origin
  // (2,3), giving (3,4).
  EXPECT_EQ(src.getPixelsR(Rect(3, 4, 4, 5), nullptr), view.getPixelsR(Rect(1, 1, 2, 2), nullptr));

  // Another format at the same size converts into a copy.
  view.setFormat(PixelFormat::rgb565(), nullptr);
  EXPECT_FALSE(view.isPassThrough());
  // setFormat only resizes the copy, and the announced change fills it.
  view.rectChanged(view.getRect());
  EXPECT_EQ(std::vector<uint32_t>(16, PixelFormat::rgb565().encodePixel(rfb::Colour{0x12, 0x34, 0x56, 255}, nullptr)),
            read(view));
}

TEST(ScaledPixelBuffer, RegionChangesUpdateTheSourceAreaFirstThenTheCopy) {
  Source src(PixelFormat::rgb888(), Rect(10, 10, 14, 14));
  src.fillRect(src.getRect(), 0x000010);
  // Each view pixel averages a 2x2 block of the 4x4 source; the constructor's refresh asks the
  // source for all of it.
  ScaledPixelBuffer view(&src, Point(2, 2), true);
  EXPECT_EQ(Rect(0, 0, 2, 2), view.getRect());
  EXPECT_EQ(std::vector<uint32_t>(4, 0x10), read(view));
  EXPECT_EQ(std::vector<std::string>{"10,10 to 14,14"}, src.seen);

  // Only the changed part of the copy is rescaled.
  src.fillRect(src.getRect(), 0x000020);
  // View pixel (1,0) maps to source columns 4*1/2=2 to 4*2/2=4 and rows 0 to 2, plus the origin
  // (10,10); the other pixels keep 0x10.
  view.rectChanged(Rect(1, 0, 2, 1));
  EXPECT_EQ((std::vector<uint32_t>{0x10, 0x20, 0x10, 0x10}), read(view));
  EXPECT_EQ("12,10 to 14,12", src.seen.back());
  // An empty rectangle, which also lies outside the 2x2 view, reaches no source region.
  view.rectChanged(Rect(5, 5, 5, 9));
  EXPECT_EQ(size_t(2), src.seen.size());

  // Growing: the copy follows the new size.
  view.setSize(Point(8, 8));
  view.rectChanged(view.getRect());
  EXPECT_EQ(std::vector<uint32_t>(64, 0x20), read(view));

  // With no source, a read hits the fatal assertion on pb.
  ScaledPixelBuffer none(nullptr, Point(2, 2), false);
  EXPECT_DEATH(none.getPixelsR(Rect(0, 0, 1, 1), nullptr),
               "Assertion 'pb' failed at tqcore/base/tqutil/ScaledPixelBuffer:55");
}

TEST(ScaledPixelBuffer, NinePatchKeepsCornersAndStretchesTheRest) {
  ManagedPixelBuffer image(PixelFormat::rgb222(), Rect(0, 0, 3, 3));
  for (int i = 0; i < 9; i++) image.setPixel(Point(i % 3, i / 3), uint32_t(i + 1));
  ManagedPixelBuffer out(PixelFormat::rgb222(), Rect(0, 0, 7, 6));
  // With insets of 1, the 5x4 target has a 3x2 centre at (2,2). Corners 1, 3, 7 and 9 are copied,
  // the top edge 2 widens to three pixels, the left edge 4 grows to two rows and the centre 5
  // fills 3x2.
  tqutil::drawNinePatch(tqutil::NinePatchInsets{1, 1, 1, 1}, image, &out, Rect(1, 1, 6, 5), rfb::pixelCopy);
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0,
                                   0, 1, 2, 2, 2, 3, 0,
                                   0, 4, 5, 5, 5, 6, 0,
                                   0, 4, 5, 5, 5, 6, 0,
                                   0, 7, 8, 8, 8, 9, 0,
                                   0, 0, 0, 0, 0, 0, 0}),
            read(out));

  // drawScaled composes through the operation: half-transparent white over
  // black in another format.
  ManagedPixelBuffer white(PixelFormat::argb8888(), Rect(0, 0, 1, 1));
  white.setPixel(Point(0, 0), 0x80808080);
  ManagedPixelBuffer black(PixelFormat::rgb888(), Rect(0, 0, 2, 2));
  // The 1x1 source is widened to 2x1 and composed onto the first row only.
  tqutil::drawScaled(white, white.getRect(), &black, Rect(0, 0, 2, 1), rfb::pixelOver);
  EXPECT_EQ((std::vector<uint32_t>{0x808080, 0x808080, 0, 0}), read(black));
}

}  // namespace
