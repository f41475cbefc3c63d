/*
 * Tests PixelFormat's text forms, parsing, byte-order change, wire form, equality, validity and
 * pixel coding. Most tests compare a whole format through fields(), a one-line rendering of every
 * field, so a mismatch shows each field at once. Cases are tables that a single loop checks. Some
 * expectations follow from the host's byte order, such as rgba32 printing as abgr8888, which holds
 * on a little-endian host.
 */
#include "tqcore/base/rfb/PixelFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

using rfb::Colour;
using rfb::PixelFormat;

// Prints the flags as 0 or 1 and gives the maxima and shifts in the order red, green, blue, alpha.
std::string fields(const PixelFormat& pf) {
  char buf[160];
  snprintf(buf, sizeof(buf), "bpp %d depth %d be %d tc %d max %d,%d,%d,%d shift %d,%d,%d,%d",
           pf.bpp, pf.depth, pf.bigEndian, pf.trueColour, pf.redMax, pf.greenMax, pf.blueMax,
           pf.alphaMax, pf.redShift, pf.greenShift, pf.blueShift, pf.alphaShift);
  return buf;
}

TEST(PixelFormat, PrintGivesTheCompactOrTheLongForm) {
  struct Case {
    PixelFormat pf;
    const char* text;
  } cases[] = {
      {PixelFormat::rgb888(), "depth 24 (32 bpp) little-endian rgb888"},
      {PixelFormat::pal8(), "depth 8 (8 bpp) colour-map"},
      {PixelFormat(), "depth 8 (8 bpp) bgr233"},
      {PixelFormat(16, 16, false, true, 31, 63, 31, 0, 5, 11), "depth 16 (16 bpp) little-endian bgr565"},
      {PixelFormat(32, 24, false, true, 255, 255, 255, 0, 8, 16, 24, 15),
       "depth 24 (32 bpp) little-endian rgb max 255,255,255 shift 0,8,16 alpha max 15 shift 24"},
      {PixelFormat::rgb565(), "depth 16 (16 bpp) little-endian rgb565"},
      {PixelFormat::rgb222(), "depth 6 (8 bpp) rgb222"},
      {PixelFormat::argb8888(), "depth 32 (32 bpp) little-endian argb8888"},
      {PixelFormat::rgba32(), "depth 32 (32 bpp) little-endian abgr8888"},
      {PixelFormat(32, 32, false, true, 255, 255, 255, 24, 16, 8, 0, 255),
       "depth 32 (32 bpp) little-endian rgba8888"},
      {PixelFormat(32, 32, true, true, 255, 255, 255, 8, 16, 24, 0, 255),
       "depth 32 (32 bpp) big-endian bgra8888"},
      {PixelFormat(16, 12, false, true, 15, 15, 15, 0, 4, 0), "depth 12 (16 bpp) little-endian rgb max 15,15,15 shift 0,4,0"},
  };
  // On failure, the format's fields are printed after the text it should have given.
  for (const Case& c : cases) EXPECT_STREQ(c.text, c.pf.print().str()) << fields(c.pf);
}

TEST(PixelFormat, ParseAcceptsPalettesAndThreeDigitLayouts) {
  struct Case {
    const char* text;
    bool ok;
    const char* fields;
  } cases[] = {
      {"rgb565", true, "bpp 16 depth 16 be 0 tc 1 max 31,63,31,0 shift 11,5,0,0"},
      {"RGB888", true, "bpp 32 depth 24 be 0 tc 1 max 255,255,255,0 shift 16,8,0,0"},
      {"bgr233", true, "bpp 8 depth 8 be 0 tc 1 max 7,7,3,0 shift 0,3,6,0"},
      {"rgb999", true, "bpp 32 depth 27 be 0 tc 1 max 511,511,511,0 shift 18,9,0,0"},
      {"Pal4", true, "bpp 8 depth 4 be 0 tc 0 max 0,0,0,0 shift 0,0,0,0"},
      {"pal9", false, nullptr},
      {"pal0", false, nullptr},
      {"pal", false, nullptr},
      {"rgb088", false, nullptr},
      {"rgb8888", false, nullptr},
      {"rgb88", false, nullptr},
      {"xyz888", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    // Each case starts from the default format and records it, so a rejected text can be checked
    // to have changed nothing.
    PixelFormat pf;
    std::string before = fields(pf);
    ASSERT_EQ(c.ok, pf.parse(c.text)) << c.text;
    // Successful parses are checked against their expected fields; failures are checked against
    // the unchanged starting fields.
    EXPECT_EQ(c.ok ? c.fields : before, fields(pf)) << c.text;
  }
  // The alpha fields are left as they were.
  PixelFormat withAlpha = PixelFormat::argb8888();
  // rgb565 rewrites the colour channels, while argb8888's alpha max 255 at shift 24 stays.
  ASSERT_TRUE(withAlpha.parse("rgb565"));
  EXPECT_EQ(255, withAlpha.alphaMax);
  EXPECT_EQ(24, withAlpha.alphaShift);
}

TEST(PixelFormat, MakeLittleEndianMovesByteAlignedShifts) {
  PixelFormat be888(32, 24, true, true, 255, 255, 255, 16, 8, 0);
  // Each shift s becomes 32 - 8 - s: red 16 to 8, green 8 to 16, blue 0 to 24.
  ASSERT_TRUE(be888.makeLittleEndian());
  EXPECT_EQ("bpp 32 depth 24 be 0 tc 1 max 255,255,255,0 shift 8,16,24,0", fields(be888));

  PixelFormat be565(16, 16, true, true, 31, 63, 31, 11, 5, 0);
  std::string before = fields(be565);
  // rgb565 spans byte boundaries, so the call fails and leaves every field as it was.
  EXPECT_FALSE(be565.makeLittleEndian());
  EXPECT_EQ(before, fields(be565));

  PixelFormat be8(8, 8, true, true, 7, 7, 3, 0, 3, 6);
  EXPECT_TRUE(be8.makeLittleEndian());
  EXPECT_FALSE(be8.bigEndian);

  PixelFormat beArgb(32, 32, true, true, 255, 255, 255, 8, 16, 24, 0, 255);
  // Alpha at 0 moves to 24 and the colours end up at 16, 8, 0: the argb8888 layout.
  ASSERT_TRUE(beArgb.makeLittleEndian());
  EXPECT_EQ("bpp 32 depth 32 be 0 tc 1 max 255,255,255,255 shift 16,8,0,24", fields(beArgb));
}

// Serialises the format into memory and returns the written bytes.
std::vector<uint8_t> wire(const PixelFormat& pf) {
  rdr::MemOutStream out;
  pf.write(&out);
  const uint8_t* p = static_cast<const uint8_t*>(out.data());
  return std::vector<uint8_t>(p, p + out.length());
}

PixelFormat readWire(const std::vector<uint8_t>& bytes) {
  rdr::MemInStream in(bytes.data(), int(bytes.size()));
  PixelFormat pf;
  pf.read(&in);
  return pf;
}

TEST(PixelFormat, WireFormRoundTripsAndZeroPaddingDropsAlpha) {
  std::vector<uint8_t> argb = wire(PixelFormat::argb8888());
  // The 16-bit maxima appear high byte first, e.g. 0, 255 for 255. Alpha shift 24 and max 255 take
  // the last three bytes.
  EXPECT_EQ((std::vector<uint8_t>{32, 32, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 24, 0, 255}), argb);
  EXPECT_EQ(fields(PixelFormat::argb8888()), fields(readWire(argb)));

  struct Case {
    std::vector<uint8_t> bytes;
    const char* fields;
  } cases[] = {
      // The RFB form with zero padding: depth 32 but only 24 bits of colour.
      {{32, 32, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0},
       "bpp 32 depth 32 be 0 tc 1 max 255,255,255,0 shift 16,8,0,0"},
      // An alpha that makes the bits differ from the depth is dropped.
      {{32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 24, 0, 255},
       "bpp 32 depth 24 be 0 tc 1 max 255,255,255,0 shift 16,8,0,0"},
      // No alpha max: the shift goes too; flags read any nonzero byte as true.
      {{32, 24, 7, 9, 0, 255, 0, 255, 0, 255, 16, 8, 0, 24, 0, 0},
       "bpp 32 depth 24 be 1 tc 1 max 255,255,255,0 shift 16,8,0,0"},
  };
  // Each byte string is read and its fields are compared.
  for (const Case& c : cases) EXPECT_EQ(c.fields, fields(readWire(c.bytes)));
}

TEST(PixelFormat, EqualityAndValidity) {
  PixelFormat le8 = PixelFormat::rgb222(), be8 = le8;
  be8.bigEndian = true;
  // At 8 bpp byte order does not count for equality.
  EXPECT_TRUE(le8.equal(be8));
  PixelFormat be565 = PixelFormat::rgb565();
  be565.bigEndian = true;
  EXPECT_FALSE(be565.equal(PixelFormat::rgb565()));
  PixelFormat pal = PixelFormat::pal8();
  pal.redMax = 7;
  pal.blueShift = 3;
  // Colour-map formats ignore the maxima and shifts.
  EXPECT_TRUE(pal.equal(PixelFormat::pal8()));
  // rgb888 and bgr888 differ only in the red and blue shifts.
  EXPECT_FALSE(PixelFormat::rgb888().equal(PixelFormat::bgr888()));

  struct Case {
    PixelFormat pf;
    bool valid;
  } cases[] = {
      {PixelFormat::rgb888(), true},
      {PixelFormat::argb8888(), true},
      {PixelFormat::pal8(), true},
      {PixelFormat(12, 12, false, true, 15, 15, 15, 8, 4, 0), false},
      {PixelFormat(16, 0, false, true, 31, 63, 31, 11, 5, 0), false},
      {PixelFormat(16, 17, false, true, 31, 63, 31, 11, 5, 0), false},
      {PixelFormat(16, 9, false, false, 0, 0, 0, 0, 0, 0), false},
      {PixelFormat(16, 16, false, true, 31, 63, 31, 12, 5, 0), false},
      {PixelFormat(32, 32, false, true, 255, 255, 255, 16, 8, 0, 25, 255), false},
  };
  // Invalid cases, in order: bpp 12, depth 0, depth above bpp, a colour map of depth 9, red 5 bits
  // at shift 12 in 16 bpp, and alpha 8 bits at shift 25.
  for (const Case& c : cases) EXPECT_EQ(c.valid, c.pf.isValid()) << fields(c.pf);

  PixelFormat pf(32, 0, false, true, 255, 255, 255, 16, 8, 0, 24, 15);
  pf.computeDepth();
  // 24 colour bits plus 4 alpha bits.
  EXPECT_EQ(28, pf.depth);
}

TEST(PixelFormat, DecodeAndEncodeScaleChannels) {
  const PixelFormat& pf565 = PixelFormat::rgb565();
  Colour c;
  // Red 31 scales to 255 and blue 16 to (4080 + 15) / 31 = 132.
  pf565.decodePixel(31u << 11 | 16u, &c, nullptr);
  EXPECT_EQ(255u, c.r);
  EXPECT_EQ(0u, c.g);
  EXPECT_EQ(132u, c.b);
  EXPECT_EQ(255u, c.a);  // no alpha channel: opaque
  // Blue 128 gives 16 again, and alpha 7 is dropped because rgb565 has no alpha.
  EXPECT_EQ(31u << 11 | 16u, pf565.encodePixel(Colour{255, 0, 128, 7}, nullptr));

  // Big-endian 16-bit pixels are byte-swapped both ways.
  PixelFormat be565 = pf565;
  be565.bigEndian = true;
  // Pure red is 0xf800, which is stored swapped.
  EXPECT_EQ(rfb::swap16(31u << 11), be565.encodePixel(Colour{255, 0, 0, 255}, nullptr));
  be565.decodePixel(rfb::swap16(31u << 11), &c, nullptr);
  EXPECT_EQ(255u, c.r);

  // A 4-bit alpha is scaled; an 8-bit one kept.
  PixelFormat a4(16, 16, false, true, 15, 15, 15, 8, 4, 0, 12, 15);
  // Alpha nibble 8 gives (2040 + 7) / 15 = 136. Each colour nibble is 15, so each colour channel
  // decodes to 255.
  a4.decodePixel(0x8fff, &c, nullptr);
  EXPECT_EQ(136u, c.a);
  // Black with alpha 136 encodes to div255(136 * 15) = 8 in the top nibble.
  EXPECT_EQ(0x8000u, a4.encodePixel(Colour{0, 0, 0, 136}, nullptr));
  // All maxima are 255, so no channel is scaled and each one is its byte.
  PixelFormat::argb8888().decodePixel(0x80102030, &c, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{0x10, 0x20, 0x30, 0x80}), (std::vector<uint32_t>{c.r, c.g, c.b, c.a}));
}

}  // namespace
