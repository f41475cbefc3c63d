/*
 * Tests the area-averaging Scaler and ScaledImageLoader: exact means on small images,
 * sub-rectangles that match the same cut of the whole image across many format pairs, agreement
 * between kernel families, 10-bit channels, refused format pairs, and a loader scaling a PNG. Each
 * case builds a fresh Scaler through scale(), which sets the destination format, then the size,
 * then the source, and reads one rectangle. Sources come from redRow() or varied(), and pixels are
 * compared as 32-bit words through fixtures::pixels.
 */
#include "tqcore/base/tqutil/Scaler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/tqutil/PngFile.h"
#include "tqcore/base/tqutil/ScaledImageLoader.h"
#include "tqcore/base/tqutil/testdata/Fixtures.h"

namespace {

using rfb::ManagedPixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;
using tqutil::Scaler;

// The scaled image of src at size into a buffer of format pf.
std::vector<uint32_t> scale(const rfb::PixelBuffer& src, const PixelFormat& pf, Point size,
                            Rect part = Rect()) {
  // An empty part means the whole scaled image. The output buffer is only as big as the part, and
  // readRect gets no stride, so its rows are the part's width.
  if (part.isEmpty()) part = Rect(0, 0, size.x, size.y);
  ManagedPixelBuffer out(pf, Rect(0, 0, part.width(), part.height()));
  Scaler scaler;
  scaler.setDstFormat(pf, nullptr);
  scaler.setDstSize(size);
  // The source is set after the format and size, with takeFormat false, so the destination format
  // given above is kept.
  scaler.setSource(&src, false);
  scaler.readRect(out.getData(), part);
  return tqutil::fixtures::pixels(out);
}

// The reds are listed row by row, so entry i goes to (i % w, i / w), shifted into the red byte of
// rgb888. reds needs w*h entries, and the caller owns the returned buffer.
ManagedPixelBuffer* redRow(std::vector<uint32_t> reds, int w, int h) {
  ManagedPixelBuffer* pb = new ManagedPixelBuffer(PixelFormat::rgb888(), Rect(0, 0, w, h));
  for (int i = 0; i < w * h; i++) pb->setPixel(Point(i % w, i / w), reds[size_t(i)] << 16);
  return pb;
}

TEST(Scaler, AveragesAreasExactly) {
  // 2x2 of 0, 255 / 255, 0 to 1x1: each row gives 128, and so does the column.
  std::unique_ptr<ManagedPixelBuffer> checker(redRow({0, 255, 255, 0}, 2, 2));
  // For 2 to 1, a source pixel is 1 unit and the output pixel is 2 units. A row sums to 255, and
  // ((255 + 1) * 2^22) >> 23 gives 128. The column is (128 + 128) over 2, which is again 128.
  EXPECT_EQ(std::vector<uint32_t>{128u << 16}, scale(*checker, PixelFormat::rgb888(), Point(1, 1)));

  // 1x1 to 3x3 repeats the pixel.
  ManagedPixelBuffer one(PixelFormat::rgb565(), Rect(0, 0, 1, 1));
  one.setPixel(Point(0, 0), 0x1234);
  // When scaling up, each output pixel lies inside one source pixel, so even in rgb565 the mean is
  // that pixel unchanged.
  EXPECT_EQ(std::vector<uint32_t>(9, 0x1234), scale(one, PixelFormat::rgb565(), Point(3, 3)));

  // 3 columns to 2: 2/3 of the outer column and 1/3 of the middle one.
  std::unique_ptr<ManagedPixelBuffer> three(redRow({0, 90, 255}, 3, 1));
  // With 3 columns to 2, a source pixel is 2 units and an output pixel is 3 units. The first
  // output covers 2 units of 0 and 1 of 90, so 90 / 3 = 30. The second covers 1 unit of 90 and 2
  // of 255, so 600 / 3 = 200.
  EXPECT_EQ((std::vector<uint32_t>{30u << 16, 200u << 16}),
            scale(*three, PixelFormat::rgb888(), Point(2, 1)));
}

// A source of every pixel different, in format pf.
ManagedPixelBuffer* varied(const PixelFormat& pf, int w, int h) {
  // The buffer starts at (3,4), not the origin, so the scaler has to work from the source's own
  // rectangle.
  ManagedPixelBuffer* pb = new ManagedPixelBuffer(pf, Rect(3, 4, 3 + w, 4 + h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t argb = tqutil::fixtures::patternPixel(x * 3, y * 5);
      // Unpacks the fixture's ARGB word into the Colour fields red, green, blue and alpha, then
      // encodes it with no colour map.
      rfb::Colour c = {argb >> 16 & 255, argb >> 8 & 255, argb & 255, argb >> 24};
      pb->setPixel(Point(3 + x, 4 + y), pf.encodePixel(c, nullptr));
    }
  return pb;
}

TEST(Scaler, ASubRectangleIsTheSameCutOfTheWholeImage) {
  // rgb888 with byte order flipped (KernelFamiliesAgree checks it is the byte swap of rgb888),
  // which sends the pair to the general byte-swapping routine.
  const PixelFormat be888(32, 24, true, true, 255, 255, 255, 16, 8, 0);
  struct Case {
    PixelFormat src, dst;
  } cases[] = {
      {PixelFormat::rgb888(), PixelFormat::rgb888()},        // special
      {PixelFormat::rgb565(), PixelFormat::rgb565()},        // special
      {PixelFormat::rgb222(), PixelFormat::rgb222()},        // special
      {PixelFormat::argb8888(), PixelFormat::argb8888()},    // same format with alpha
      {PixelFormat::rgb555(), PixelFormat::rgb555()},        // same format
      {PixelFormat::rgb888(), PixelFormat::argb8888()},      // to 32-bit alpha
      {PixelFormat::rgb222(), PixelFormat::rgb565()},        // from 8-bit
      {PixelFormat::rgb888(), be888},                        // general, byte-swapped
      {PixelFormat::rgb565(), PixelFormat(24, 24, false, true, 255, 255, 255, 0, 8, 16)},
  };
  // For 7x5 sources, 11x9 is an upscale and 4x3 is a downscale. A wrong source or destination
  // offset for a rectangle that does not start at 0 shows up as a mismatch.
  for (const Case& c : cases) {
    ASSERT_TRUE(Scaler::canScale(c.src, c.dst)) << c.src.print().str() << " to " << c.dst.print().str();
    for (Point size : {Point(11, 9), Point(4, 3)}) {
      std::unique_ptr<ManagedPixelBuffer> src(varied(c.src, 7, 5));
      std::vector<uint32_t> whole = scale(*src, c.dst, size);
      // For 11x9 this gives (3,3)-(10,9), and for 4x3 it gives (1,1)-(3,3). Both start away from
      // the origin, and neither reaches the right edge.
      Rect part(size.x / 3, size.y / 3, size.x - 1, size.y);
      std::vector<uint32_t> cut;
      for (int y = part.tl.y; y < part.br.y; y++)
        for (int x = part.tl.x; x < part.br.x; x++) cut.push_back(whole[size_t(y * size.x + x)]);
      EXPECT_EQ(cut, scale(*src, c.dst, size, part)) << c.src.print().str() << " to " << c.dst.print().str();
    }
  }
}

// The same source scaled to 5x8 through three routines. Once the channels are reordered, the pixel
// words must be equal.
TEST(Scaler, KernelFamiliesAgree) {
  // Raw rgb888 averaging, the general routine into bgr888 and the general
  // routine into big-endian rgb888 give the same colours.
  std::unique_ptr<ManagedPixelBuffer> src(varied(PixelFormat::rgb888(), 7, 5));
  std::vector<uint32_t> raw = scale(*src, PixelFormat::rgb888(), Point(5, 8));
  std::vector<uint32_t> bgr = scale(*src, PixelFormat::bgr888(), Point(5, 8));
  std::vector<uint32_t> be = scale(*src, PixelFormat(32, 24, true, true, 255, 255, 255, 16, 8, 0), Point(5, 8));
  for (size_t i = 0; i < raw.size(); i++) {
    uint32_t b = bgr[i];
    // bgr888 keeps red in the low byte and blue in bits 16–23, so swapping those two bytes gives
    // back rgb888.
    EXPECT_EQ(raw[i], (b & 255) << 16 | (b & 0xff00) | (b >> 16 & 255)) << i;
    EXPECT_EQ(raw[i], rfb::swap32(be[i])) << i;
  }
  // Alpha is averaged like the colours: into argb from rgb888 it stays opaque.
  for (uint32_t p : scale(*src, PixelFormat::argb8888(), Point(5, 8))) EXPECT_EQ(0xffu, p >> 24);
}

// With 10-bit channels and 3 to 2, an output pixel sums 3 units of 1023, which is 3069. Multiplied
// by the 2^23/3 reciprocal that is about 8.6e9, beyond 32 bits. A constant image must still come
// back exactly.
TEST(Scaler, ChannelsWiderThanEightBitsDoNotOverflow) {
  const PixelFormat wide(32, 30, false, true, 1023, 1023, 1023, 20, 10, 0);
  ManagedPixelBuffer src(wide, Rect(0, 0, 3, 1));
  src.fillRect(src.getRect(), 1023u << 20 | 512u << 10 | 1);
  EXPECT_EQ((std::vector<uint32_t>{1023u << 20 | 512u << 10 | 1, 1023u << 20 | 512u << 10 | 1}),
            scale(src, wide, Point(2, 1)));
}

// argb8888 has a kernel to none of these three destinations. The expected messages quote both
// formats' print texts.
TEST(Scaler, RefusesPairsWithoutAKernel) {
  ManagedPixelBuffer argb(PixelFormat::argb8888(), Rect(0, 0, 2, 2));
  const PixelFormat rgb24(24, 24, false, true, 255, 255, 255, 16, 8, 0);
  const PixelFormat argb24(24, 24, false, true, 255, 255, 255, 16, 8, 0, 24, 255);
  struct Case {
    PixelFormat dst;
    const char* message;
  } cases[] = {
      {PixelFormat::rgb888(),
       "Scaler error: depth 32 (32 bpp) little-endian argb8888 to depth 24 (32 bpp) little-endian rgb888"},
      {rgb24, "Scaler error: depth 32 (32 bpp) little-endian argb8888 to depth 24 (24 bpp) little-endian rgb888"},
      {argb24, "Scaler error: depth 32 (32 bpp) little-endian argb8888 to depth 24 (24 bpp) little-endian "
               "rgb max 255,255,255 shift 16,8,0 alpha max 255 shift 24"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Scaler::canScale(argb.getPf(), c.dst));
    Scaler scaler;
    scaler.setDstFormat(c.dst, nullptr);
    scaler.setDstSize(Point(1, 1));
    scaler.setSource(&argb, false);
    // A sentinel value: after the throw it must still be there, which shows readRect wrote
    // nothing.
    uint32_t untouched = 0x5a5a5a5a;
    try {
      scaler.readRect(&untouched, Rect(0, 0, 1, 1));
      ADD_FAILURE() << "no exception";
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(c.message, e.str());
    }
    EXPECT_EQ(0x5a5a5a5au, untouched);
  }
  // A Scaler with no source throws. This also holds with no format or size set.
  Scaler none;
  uint32_t pixel;
  try {
    none.readRect(&pixel, Rect(0, 0, 1, 1));
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Scaler error: no source", e.str());
  }
  // An empty rectangle does nothing, even without a source.
  none.readRect(&pixel, Rect(0, 0, 0, 1));
}

TEST(ScaledImageLoader, ScalesAnotherLoadersImage) {
  std::string data = tqutil::fixtures::png("rgba20x20.png");
  tqutil::PngFile file(data.data(), data.size(), false, "rgba20x20");
  tqutil::ScaledImageLoader loader(&file, Point(10, 10));
  EXPECT_EQ(Point(10, 10), loader.getSize());
  ManagedPixelBuffer pb(&loader);
  std::vector<uint32_t> got = tqutil::fixtures::pixels(pb);

  // Each output pixel is the mean of a 2x2 block in units of 10 (a source
  // pixel) against 20 (an output pixel), normalised by 2^23 / 20.
  ASSERT_EQ(size_t(100), got.size());
  // Rounds to nearest by adding half of the 20 units of an output pixel before multiplying by the
  // truncated reciprocal 8388608 / 20 = 419430. For example, a sum of 10 * (a + b) gives about (a
  // + b) / 2.
  auto norm = [](uint32_t sum) { return ((sum + 10) * (8388608u / 20)) >> 23; };
  for (int y = 0; y < 10; y++) {
    for (int x = 0; x < 10; x++) {
      uint32_t expected = 0;
      // All four bytes are checked, including alpha, since alpha is averaged like the colours.
      for (int shift = 0; shift < 32; shift += 8) {
        auto ch = [&](int dx, int dy) { return tqutil::fixtures::patternPixel(2 * x + dx, 2 * y + dy) >> shift & 255; };
        // Each of the two rows is averaged and rounded first, then the two row results are
        // averaged. The expected value depends on this order of rounding.
        uint32_t row0 = norm(10 * (ch(0, 0) + ch(1, 0))), row1 = norm(10 * (ch(0, 1) + ch(1, 1)));
        expected |= norm(10 * (row0 + row1)) << shift;
      }
      ASSERT_EQ(expected, got[size_t(y * 10 + x)]) << x << "," << y;
    }
  }

  std::string again = tqutil::fixtures::png("rgba20x20.png");
  tqutil::PngFile other(again.data(), again.size(), false, "rgba20x20");
  tqutil::ScaledImageLoader mismatched(&other, Point(5, 5));
  ManagedPixelBuffer wrong(PixelFormat::rgb888(), Rect(0, 0, 5, 5));
  // The loader's image format is not rgb888, so getImage must stop at its format assertion. The
  // parentheses are escaped because the death message is matched as a regular expression.
  EXPECT_DEATH(mismatched.getImage(&wrong, Point(0, 0)),
               "Assertion 'pb->getPf\\(\\).equal\\(il->getPf\\(\\)\\)' failed at "
               "tqcore/base/tqutil/ScaledImageLoader:17");
}

}  // namespace
