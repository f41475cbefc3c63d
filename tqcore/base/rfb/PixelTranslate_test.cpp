/*
 * Checks the per-pixel operations and the copy, gradient and mask-blend paths of the rfb pixel
 * buffers. Each test builds small ManagedPixelBuffers and seeds them with setPixel or fillRect. It
 * then runs one operation and compares the raw values read back with getPixel against worked
 * numbers. The table-driven cases add the row's name or format to a failure so the failing row can
 * be identified.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/rfb/PixelOps.h"

namespace {

using rfb::Colour;
using rfb::ManagedPixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;

// Prints a Colour as decimal "r,g,b,a", so the expected results can be written as strings and a
// mismatch prints readably.
std::string str(const Colour& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

TEST(PixelTranslate, PixelOperations) {
  // Each row applies op to a copy of dst and expects that copy to read as result. Worked rows:
  // "premultiply" scales 200,100,50 by 128/255 to 100,50,25, with rounding. "unpremultiply" scales
  // back by 255/128, so 100 becomes 199 rather than 200. "over half" keeps source red 64 and
  // scales destination green 200 by 127/255 to 100.
  struct Case {
    const char* name;
    rfb::PixelOp op;
    Colour src, dst;
    const char* result;
  } cases[] = {
      {"copy", rfb::pixelCopy, {1, 2, 3, 4}, {9, 9, 9, 9}, "1,2,3,4"},
      {"over opaque", rfb::pixelOver, {10, 20, 30, 255}, {200, 200, 200, 255}, "10,20,30,255"},
      {"over clear", rfb::pixelOver, {0, 0, 0, 0}, {200, 100, 50, 255}, "200,100,50,255"},
      {"over half", rfb::pixelOver, {64, 0, 0, 128}, {0, 200, 0, 255}, "64,100,0,255"},
      {"grey", rfb::pixelGrey, {255, 0, 0, 77}, {1, 1, 1, 1}, "76,76,76,77"},
      {"grey over", rfb::pixelGreyOver, {0, 255, 0, 128}, {100, 100, 100, 255}, "200,200,200,255"},
      {"premultiply", rfb::pixelPremultiply, {200, 100, 50, 128}, {0, 0, 0, 0}, "100,50,25,128"},
      {"premultiply opaque", rfb::pixelPremultiply, {255, 7, 0, 255}, {0, 0, 0, 0}, "255,7,0,255"},
      {"unpremultiply", rfb::pixelUnpremultiply, {100, 50, 25, 128}, {0, 0, 0, 0}, "199,100,50,128"},
      {"unpremultiply clear", rfb::pixelUnpremultiply, {10, 20, 30, 0}, {1, 1, 1, 1}, "0,0,0,0"},
      {"half over", rfb::pixelHalfOver, {255, 255, 255, 255}, {0, 0, 0, 0}, "127,127,127,127"},
  };
  for (const Case& c : cases) {
    // The table rows are const, so the operation writes into this copy.
    Colour d = c.dst;
    // "unpremultiply clear" expects zero alpha to give all zeros rather than dividing by it.
    c.op(c.src, d);
    EXPECT_EQ(c.result, str(d)) << c.name;
  }
}

// Converts two rgb888 pixels into each format and back. In rgb565, red 0xff becomes 31 at bit 11,
// and blue 0x80 becomes 16, since 128*31/255 = 15.6 rounds up. Green 0xff becomes 63 at bit 5.
TEST(PixelTranslate, CopyRectFromConvertsBetweenFormats) {
  ManagedPixelBuffer src(PixelFormat::rgb888(), Rect(0, 0, 2, 1));
  src.setPixel(Point(0, 0), 0xff0080);
  src.setPixel(Point(1, 0), 0x00ff00);

  struct Case {
    PixelFormat pf;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {PixelFormat::rgb565(), {31u << 11 | 16, 63u << 5}},
      {PixelFormat::bgr888(), {0x8000ff, 0x00ff00}},
      {PixelFormat::rgb222(), {0x32, 0x0c}},
      {PixelFormat(24, 24, false, true, 255, 255, 255, 0, 8, 16), {0x8000ff, 0x00ff00}},
      {PixelFormat(16, 16, true, true, 31, 63, 31, 11, 5, 0), {rfb::swap16(31u << 11 | 16), rfb::swap16(63u << 5)}},
  };
  for (const Case& c : cases) {
    ManagedPixelBuffer dst(c.pf, Rect(0, 0, 2, 1));
    dst.copyRectFrom(src, Point(0, 0), dst.getRect(), rfb::pixelCopy);
    EXPECT_EQ(c.pixels, (std::vector<uint32_t>{dst.getPixel(Point(0, 0)), dst.getPixel(Point(1, 0))}))
        << c.pf.print().str();
    // And back: each channel survives the narrower format's rounding.
    ManagedPixelBuffer back(PixelFormat::rgb888(), Rect(0, 0, 2, 1));
    back.copyRectFrom(dst, Point(0, 0), back.getRect(), rfb::pixelCopy);
    // Exact recovery of 0xff0080 is asserted only where colours8() holds, since the narrower
    // formats lose low bits.
    if (c.pf.colours8()) {
      EXPECT_EQ(0xff0080u, back.getPixel(Point(0, 0)));
    }
  }
}

// The source point (1, 1) lands on the destination's top-left (1, 1). The 2x2 source has no pixels
// beyond it, so the rest of the 2x2 target stays 0. The 0xab byte surviving shows equal formats
// copy raw bytes.
TEST(PixelTranslate, CopyRectFromClipsAndKeepsBytesOfEqualFormats) {
  ManagedPixelBuffer src(PixelFormat::rgb888(), Rect(0, 0, 2, 2));
  src.fillRect(src.getRect(), 0xab123456);  // bits outside the masks too
  ManagedPixelBuffer dst(PixelFormat::rgb888(), Rect(0, 0, 3, 3));
  // From (1, 1) only one source pixel exists; pixelOver from a format
  // without alpha is a copy of bytes.
  dst.copyRectFrom(src, Point(1, 1), Rect(1, 1, 3, 3), rfb::pixelOver);
  std::vector<uint32_t> got;
  // Collected row by row, so index 4 is (1, 1).
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) got.push_back(dst.getPixel(Point(x, y)));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0xab123456, 0, 0, 0, 0}), got);

  // Premultiplying a buffer onto itself.
  ManagedPixelBuffer argb(PixelFormat::argb8888(), Rect(0, 0, 2, 1));
  argb.setPixel(Point(0, 0), 0x80c86432);  // a 128, r 200, g 100, b 50
  argb.setPixel(Point(1, 0), 0xff102030);
  // Source and destination are the same buffer here.
  argb.copyRectFrom(argb, Point(0, 0), argb.getRect(), rfb::pixelPremultiply);
  // 200,100,50 at alpha 128 premultiply to 100,50,25, which is 0x64,0x32,0x19, as in the table
  // above.
  EXPECT_EQ(0x80643219u, argb.getPixel(Point(0, 0)));
  EXPECT_EQ(0xff102030u, argb.getPixel(Point(1, 0)));

  // Over with alpha blends with what is there.
  ManagedPixelBuffer under(PixelFormat::argb8888(), Rect(0, 0, 1, 1));
  under.setPixel(Point(0, 0), 0xff00c800);
  // The source is now premultiplied 0x80643219 over opaque green 200. Red gives 100+0, and green
  // gives 50 + 200*127/255, about 150 (0x96). Blue gives 25, hence 0xff649619.
  under.copyRectFrom(argb, Point(0, 0), under.getRect(), rfb::pixelOver);
  EXPECT_EQ(0xff649619u, under.getPixel(Point(0, 0)));
}

TEST(PixelTranslate, GradientsAndMasks) {
  ManagedPixelBuffer pb(PixelFormat::rgb888(), Rect(0, 0, 2, 4));
  // The gradient runs down the rows. Only column 1 is sampled, and the rect's first row lies above
  // the buffer.
  pb.fillGradient(Rect(0, -1, 2, 4), Colour{0, 100, 255, 0}, Colour{100, 0, 255, 0});
  std::vector<uint32_t> rows;
  for (int y = 0; y < 4; y++) rows.push_back(pb.getPixel(Point(1, y)));
  // Rows count from y = -1: 25, 50, 75, 100 of red; green falls by
  // quotients truncated toward zero.
  EXPECT_EQ((std::vector<uint32_t>{0x194cff, 0x3233ff, 0x4b1aff, 0x6401ff}), rows);

  ManagedPixelBuffer one(PixelFormat::rgb565(), Rect(0, 0, 3, 1));
  // Since the gradient varies by row, a one-row rect gives every pixel the first colour. Even x =
  // 2 is pure red.
  one.fillGradient(one.getRect(), Colour{255, 0, 0, 0}, Colour{0, 0, 255, 0});
  EXPECT_EQ(31u << 11, one.getPixel(Point(2, 0)));

  // The rgb888 fast paths and the general 32-bit path agree.
  const uint8_t mask[] = {0, 128, 255, 60};
  for (Colour c : {Colour{200, 100, 0, 255}, Colour{50, 25, 0, 128}}) {
    ManagedPixelBuffer fast(PixelFormat::rgb888(), Rect(0, 0, 4, 1));
    ManagedPixelBuffer general(PixelFormat::bgr888(), Rect(0, 0, 4, 1));
    // 0x204060 in rgb888 and 0x604020 in bgr888 are the same colour, so both buffers start equal.
    fast.fillRect(fast.getRect(), 0x204060);
    general.fillRect(general.getRect(), 0x604020);
    fast.blendMask(fast.getRect(), mask, 0, c);
    general.blendMask(general.getRect(), mask, 0, c);
    for (int x = 0; x < 4; x++) {
      uint32_t g = general.getPixel(Point(x, 0));
      // Swaps the low and high bytes of the bgr888 value so it compares as rgb888.
      uint32_t swapped = (g & 0xff) << 16 | (g & 0xff00) | (g >> 16 & 0xff);
      EXPECT_EQ(fast.getPixel(Point(x, 0)), swapped) << x << " " << str(c);
    }
    if (c.a == 255) {
      // Full coverage of an opaque colour gives the colour itself, 200,100,0.
      EXPECT_EQ(0xc86400u, fast.getPixel(Point(2, 0)));
    }
    // Zero coverage leaves the background untouched for both colours.
    EXPECT_EQ(0x204060u, fast.getPixel(Point(0, 0)));
  }
}

}  // namespace
