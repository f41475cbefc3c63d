/*
 * Tests PngFile on fixtures. Every colour type must come out in one of the two formats, and
 * premultiplication is checked against a rounding formula. Error messages must end with the
 * display name, and a buffer whose load fails must free its pixels. A buffer of another format
 * must end the process. The decode helper writes at (1, 1) of a buffer one pixel larger in each
 * direction, so the destination position is exercised too.
 */
#include "tqcore/base/tqutil/PngFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/tqutil/testdata/Fixtures.h"

namespace {

using rfb::ManagedPixelBuffer;
using rfb::Point;
using rfb::Rect;
using tqutil::PngException;
using tqutil::PngFile;
namespace fixtures = tqutil::fixtures;

// Decodes a fixture into a buffer of its size at (1, 1) of a larger one.
std::vector<uint32_t> decode(const std::string& name, bool premultiply, const rfb::PixelFormat** pf) {
  std::string data = fixtures::png(name);
  PngFile file(data.data(), data.size(), premultiply, name.c_str());
  *pf = &file.getPf();
  Point size = file.getSize();
  ManagedPixelBuffer pb(file.getPf(), Rect(0, 0, size.x + 1, size.y + 1));
  file.getImage(&pb, Point(1, 1));
  // A view of just the decoded area, leaving out the unwritten row and column at 0.
  rfb::FullFramePixelBuffer inner(&pb, Rect(1, 1, size.x + 1, size.y + 1));
  return fixtures::pixels(inner);
}

TEST(PngFile, ColourTypesComeOutAsRgbOrRgba) {
  struct Case {
    const char* name;
    bool premultiply;
    bool alpha;
    std::vector<uint32_t> pixels;
  } cases[] = {
      // Grey: equal channels and a zero fourth byte.
      {"grey.png", true, false, {0x00000000, 0x00c8c8c8}},
      // Palette with tRNS: red opaque, green at 128, blue transparent.
      {"palette_trns.png", false, true, {0xffff0000, 0x8000ff00, 0x000000ff}},
      {"palette_trns.png", true, true, {0xffff0000, 0x80008000, 0x00000000}},
      // 16-bit channels keep their high bytes.
      {"rgba16.png", false, true, {0xffff8001, 0x8012ab00}},
  };
  // Each case checks both the pixel values and which of the two formats the file chose.
  for (const Case& c : cases) {
    const rfb::PixelFormat* pf;
    EXPECT_EQ(c.pixels, decode(c.name, c.premultiply, &pf)) << c.name;
    EXPECT_TRUE(pf->equal(c.alpha ? PngFile::rgbaFormat() : PngFile::rgbFormat())) << c.name;
  }
  // The printed forms fix the depth, byte order and channel layout of both formats.
  EXPECT_STREQ("depth 24 (32 bpp) little-endian rgb888", PngFile::rgbFormat().print().str());
  EXPECT_STREQ("depth 32 (32 bpp) little-endian argb8888", PngFile::rgbaFormat().print().str());
}

TEST(PngFile, PremultipliesColoursByAlpha) {
  const rfb::PixelFormat* pf;
  std::vector<uint32_t> plain = decode("rgba16x17.png", false, &pf);
  std::vector<uint32_t> premultiplied = decode("rgba16x17.png", true, &pf);
  ASSERT_EQ(size_t(16 * 17), plain.size());
  for (int y = 0; y < 17; y++) {
    for (int x = 0; x < 16; x++) {
      // patternPixel is the fixture's source pixel, which the plain decode must reproduce exactly.
      uint32_t p = fixtures::patternPixel(x, y), a = p >> 24;
      // Rounds c x a / 255 to the nearest: c 200 and a 128 give (25600 + 127) / 255 = 100.
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      uint32_t expected = a << 24 | mul(p >> 16 & 255) << 16 | mul(p >> 8 & 255) << 8 | mul(p & 255);
      ASSERT_EQ(p, plain[size_t(y * 16 + x)]) << x << "," << y;
      ASSERT_EQ(expected, premultiplied[size_t(y * 16 + x)]) << x << "," << y;
    }
  }
}

TEST(PngFile, BadDataThrowsWithTheDisplayName) {
  std::string truncated = fixtures::png("truncated.png");
  // The header is whole, so the rows fail.
  PngFile named(truncated.data(), truncated.size(), false, "cut");
  ManagedPixelBuffer pb(named.getPf(), Rect(0, 0, 10, 10));
  try {
    named.getImage(&pb, Point(0, 0));
    FAIL() << "no exception";
  } catch (const PngException& e) {
    std::string msg = e.str();
    // Only the tail is checked, because the text before it is libpng's message.
    EXPECT_EQ(": cut", msg.substr(msg.size() - 5)) << msg;
    EXPECT_STREQ("PngException", e.typeName());
  }

  struct Case {
    std::string data;
    const char* name;
    const char* message;
  } cases[] = {
      {"", nullptr, "Bad PNG data: <unknown>"},
      {truncated.substr(0, 20), "short", "Bad PNG data: short"},
      {"GIF89a and then some more bytes", "gif", "Not a PNG file: gif"},
      // 40000 pixels wide: over the limit of 32767, refused, not fatal.
      {fixtures::png("huge_header.png"), "huge", "Invalid IHDR data: huge"},
  };
  for (const Case& c : cases) {
    try {
      // Each of these fails while the header is read, so the constructor throws.
      PngFile file(c.data.data(), c.data.size(), true, c.name);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const PngException& e) {
      EXPECT_STREQ(c.message, e.str());
    }
  }
}

// A buffer that loads a file whose image data fails its checksum throws
// from its constructor; the pixels it had allocated are freed all the same
// (LeakSanitizer reports them at exit otherwise).
TEST(PngFile, ABufferWhoseLoadFailsFreesItsPixels) {
  std::string data = fixtures::png("rgba20x20.png");
  size_t idat = data.find("IDAT");
  ASSERT_NE(std::string::npos, idat);
  // The four bytes before the chunk type are its big-endian data length.
  size_t length = size_t(uint8_t(data[idat - 4])) << 24 | size_t(uint8_t(data[idat - 3])) << 16 |
                  size_t(uint8_t(data[idat - 2])) << 8 | size_t(uint8_t(data[idat - 1]));
  // The data starts after the four type bytes, so idat + 4 + length is the first byte of the
  // chunk's CRC. With a length of 100, byte idat + 104 has its low bit flipped.
  data[idat + 4 + length] ^= 1;
  PngFile file(data.data(), data.size(), false, "bad crc");
  try {
    ManagedPixelBuffer pb(&file);
    FAIL() << "no exception";
  } catch (const PngException& e) {
    // "IDAT: CRC error" is libpng's text, and getImage appends ": " and the name.
    EXPECT_STREQ("IDAT: CRC error: bad crc", e.str());
  }
}

TEST(PngFile, ABufferOfAnotherFormatIsFatal) {
  std::string data = fixtures::png("grey.png");
  PngFile file(data.data(), data.size(), false, "grey");
  // rgb565 is not grey.png's rgbFormat, so the format assertion at the start of getImage fires.
  ManagedPixelBuffer pb(rfb::PixelFormat::rgb565(), Rect(0, 0, 2, 1));
  EXPECT_DEATH(file.getImage(&pb, Point(0, 0)),
               "Assertion 'pb->getPf\\(\\).equal\\(pf\\)' failed at tqcore/base/tqutil/PngFile:58");
}

}  // namespace
