/*
 * Tests the pixel buffers mostly on small 8-bit buffers shown as text, one character a pixel, so
 * each expected result reads as a picture. The cases cover ManagedPixelBuffer resizing and memory
 * ownership, the fatal bounds assertions, clipped windows, pixel widths of 1 to 4 bytes, each
 * drawing operation, copies within and between buffers, copyPixelsOriented and the region that
 * rectChanged passes on.
 */
#include "tqcore/base/rfb/FullFramePixelBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rfb::ManagedPixelBuffer;
using rfb::PixelFormat;
using rfb::Point;
using rfb::Rect;

// An 8-bit format, so show and number can treat pixel values as small numbers.
const PixelFormat& pf8() { return PixelFormat::rgb222(); }

// The 8-bit buffer as text, one digit or letter a pixel, rows split by '|'.
std::string show(rfb::FullFramePixelBuffer& pb) {
  std::string s;
  for (int y = pb.getRect().tl.y; y < pb.getRect().br.y; y++) {
    if (!s.empty()) s += '|';
    for (int x = pb.getRect().tl.x; x < pb.getRect().br.x; x++) {
      uint32_t v = pb.getPixel(Point(x, y));
      // 0 shows as '.', 1 to 9 as digits and 10 up as letters, so values up to 35 stay one
      // character.
      s += v == 0 ? '.' : char(v < 10 ? '0' + v : 'a' + v - 10);
    }
  }
  return s;
}

// Fills an 8-bit buffer with 1, 2, 3... row by row.
void number(rfb::FullFramePixelBuffer& pb) {
  uint32_t n = 1;
  for (int y = pb.getRect().tl.y; y < pb.getRect().br.y; y++)
    for (int x = pb.getRect().tl.x; x < pb.getRect().br.x; x++) pb.setPixel(Point(x, y), n++);
}

TEST(PixelBuffer, ResizePreservesTopLeftAndZeroesTheRest) {
  ManagedPixelBuffer pb(pf8(), Rect(0, 0, 2, 2));
  number(pb);
  pb.setPreserveOnResize(true);
  pb.setSize(3, 3);
  // The 2x2 pixels stay at the top-left and the new row and column are zero.
  EXPECT_EQ("12.|34.|...", show(pb));
  pb.setSize(1, 2);
  // Shrinking to 1x2 keeps column 0 of each old row (1 and 3), and the capacity is exactly 2
  // because setSize always takes a fresh block.
  EXPECT_EQ("1|3", show(pb));
  EXPECT_EQ(2u, pb.getCapacity());

  // Without preservation the new pixels are all zero.
  ManagedPixelBuffer plain(pf8(), Rect(0, 0, 2, 2));
  number(plain);
  plain.setSize(2, 3);
  EXPECT_EQ("..|..|..", show(plain));
}

TEST(PixelBuffer, EmptyBuffersHoldNoMemory) {
  // A width of 0 allocates nothing.
  ManagedPixelBuffer pb(PixelFormat::rgb888(), Rect(0, 0, 0, 5));
  EXPECT_EQ(nullptr, pb.getData());
  EXPECT_EQ(0u, pb.getCapacity());
  pb.setSize(3, 5);
  EXPECT_NE(nullptr, pb.getData());
  // 3 x 5 pixels at 4 bytes each gives 60.
  EXPECT_EQ(60u, pb.getCapacity());
  pb.setSize(3, 0);
  EXPECT_EQ(nullptr, pb.getData());
  EXPECT_EQ(0u, pb.getCapacity());

  // A smaller bpp keeps the larger block, cleared.
  ManagedPixelBuffer wide(PixelFormat::rgb888(), Rect(0, 0, 2, 2));
  wide.fillRect(wide.getRect(), 0xffffff);
  wide.setPf(PixelFormat::rgb565());
  // 2 x 2 at 4 bytes is 16; the 565 format needs only 8, so the old block is kept.
  EXPECT_EQ(16u, wide.getCapacity());
  EXPECT_EQ(0u, wide.getPixel(Point(1, 1)));

  // A default-constructed buffer has an empty rectangle and the printed default format.
  ManagedPixelBuffer none;
  EXPECT_TRUE(none.getRect().isEmpty());
  EXPECT_STREQ("depth 8 (8 bpp) bgr233", none.getPf().print().str());
}

TEST(PixelBuffer, GetPixelsOutsideTheBufferIsFatal) {
  ManagedPixelBuffer pb(pf8(), Rect(0, 0, 4, 4));
  // The message gives the assertion's expression, its place and both rectangles as text.
  EXPECT_DEATH(pb.getPixelsRW(Rect(1, 0, 5, 1), nullptr),
               "Assertion 'rect.encloses\\(r\\)' failed at tqcore/base/rfb/PixelBuffer:[0-9]+: "
               "getPixelsRW out of bounds: 1,0 to 5,1 outside 0,0 to 4,4");
  rfb::SubPixelBuffer sub(pb, Rect(1, 1, 3, 3));
  EXPECT_DEATH(sub.getPixelsR(Rect(0, 0, 3, 1), nullptr),
               "getPixelsR out of bounds: 0,0 to 3,1 outside 0,0 to 2,2");
  // An empty rectangle answers null with the stride.
  int stride = 0;
  EXPECT_EQ(nullptr, pb.getPixelsRW(Rect(9, 9, 9, 9), &stride));
  // The stride of a 4-wide packed buffer, reported even for an empty rectangle.
  EXPECT_EQ(4, stride);
}

TEST(PixelBuffer, WindowsClipToTheirBuffer) {
  ManagedPixelBuffer pb(pf8(), Rect(0, 0, 4, 3));
  number(pb);
  // Requested from (-1, 1): the part left of the buffer is cut away.
  rfb::FullFramePixelBuffer window(&pb, Rect(-1, 1, 2, 3));
  // Clipped to the buffer and shifted so the window starts at the requested corner (-1,1): window
  // (1,0) is buffer (0,1).
  EXPECT_EQ(Rect(1, 0, 3, 2), window.getRect());
  EXPECT_EQ("56|9a", show(window));
  window.fillRect(Rect(0, 0, 9, 1), 0);
  // The fill clips to window row (1,0)-(3,1), which is buffer pixels (0,1) and (1,1).
  EXPECT_EQ("1234|..78|9abc", show(pb));

  rfb::SubPixelBuffer sub(pb, Rect(2, 1, 9, 9));
  EXPECT_EQ(Rect(0, 0, 2, 2), sub.getRect());
  uint8_t out[4];
  sub.readRect(out, sub.getRect());
  // The window holds buffer columns 2 and 3 of rows 1 and 2.
  EXPECT_EQ((std::vector<uint8_t>{7, 8, 11, 12}), std::vector<uint8_t>(out, out + 4));
}

TEST(PixelBuffer, ReleaseAndAdoptData) {
  ManagedPixelBuffer pb(pf8(), Rect(0, 0, 2, 2));
  number(pb);
  // The block now belongs to the test and goes back to the buffer through adoptData.
  uint8_t* data = pb.releaseData();
  EXPECT_TRUE(pb.getRect().isEmpty());
  EXPECT_EQ(0u, pb.getCapacity());
  pb.adoptData(Rect(0, 0, 2, 2), data, 4);
  EXPECT_EQ("12|34", show(pb));
  // A 3x3 rectangle needs 9 bytes but only 4 are offered, so the capacity assertion fires.
  EXPECT_DEATH(pb.adoptData(Rect(0, 0, 3, 3), new uint8_t[4], 4), "capacity_ >= sizeBytes\\(\\)");
  // 40000 does not survive conversion to RgnRect, so allocate's assertion fires.
  EXPECT_DEATH(pb.setSize(40000, 1), "Rect\\(RgnRect\\(rect\\)\\) == rect");
}

TEST(PixelBuffer, PixelsOfEveryWidth) {
  struct Case {
    PixelFormat pf;
    uint32_t value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {PixelFormat::rgb222(), 0x12345678, {0x78}},
      {PixelFormat::rgb565(), 0x12345678, {0x78, 0x56}},
      {PixelFormat(24, 24, false, true, 255, 255, 255, 16, 8, 0), 0x12345678, {0x78, 0x56, 0x34}},
      {PixelFormat::rgb888(), 0x12345678, {0x78, 0x56, 0x34, 0x12}},
  };
  for (const Case& c : cases) {
    ManagedPixelBuffer pb(c.pf, Rect(5, 5, 7, 6));
    pb.setPixel(Point(6, 5), c.value);
    const uint8_t* p = pb.getPixelsRW(Rect(6, 5, 7, 6), nullptr);
    EXPECT_EQ(c.bytes, std::vector<uint8_t>(p, p + c.bytes.size())) << int(c.pf.bpp);
    // 1u << 32 is undefined, so 32 bpp takes its all-ones mask directly.
    uint32_t mask = c.pf.bpp == 32 ? 0xffffffff : (1u << c.pf.bpp) - 1;
    EXPECT_EQ(c.value & mask, pb.getPixel(Point(6, 5)));
    pb.fillRect(Rect(0, 0, 9, 9), c.value);
    EXPECT_EQ(c.value & mask, pb.getPixel(Point(5, 5)));
    pb.xorRect(Rect(5, 5, 6, 6), 0xffffffff);
    // The XOR reaches only the one pixel; its neighbour keeps the filled value.
    EXPECT_EQ(~c.value & mask, pb.getPixel(Point(5, 5)));
    EXPECT_EQ(c.value & mask, pb.getPixel(Point(6, 5)));
  }
}

// Each drawing operation on a 6x5 8-bit buffer.
TEST(PixelBuffer, DrawingOperations) {
  // One byte a row, most significant bit first, so 0xa0 is columns 0 and 2.
  const uint8_t mask[] = {0xa0, 0x40, 0xe0};  // 3 wide: x.x / .x. / xxx
  const uint8_t src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    const char* name;
    void (*draw)(ManagedPixelBuffer& pb, const uint8_t* mask, const uint8_t* src);
    const char* result;
  } cases[] = {
      {"fill clipped", [](ManagedPixelBuffer& pb, const uint8_t*, const uint8_t*) {
         pb.fillRect(Rect(4, 3, 9, 9), 7);
       }, "......|......|......|....77|....77"},
      {"write clipped", [](ManagedPixelBuffer& pb, const uint8_t*, const uint8_t* s) {
         pb.writeRect(Rect(-1, -1, 2, 2), s);
       }, "56....|89....|......|......|......"},
      {"outline", [](ManagedPixelBuffer& pb, const uint8_t*, const uint8_t*) {
         pb.outlineRect(Rect(0, 0, 6, 5), 1, 1);
       }, "111111|1....1|1....1|1....1|111111"},
      {"line", [](ManagedPixelBuffer& pb, const uint8_t*, const uint8_t*) {
         pb.drawLine(Point(0, 0), Point(4, 2), 2);
       }, "22....|..22..|......|......|......"},
      {"line off the buffer", [](ManagedPixelBuffer& pb, const uint8_t*, const uint8_t*) {
         pb.drawLine(Point(-2, 4), Point(8, 4), 2);
       }, "......|......|......|......|222222"},
      {"empty line", [](ManagedPixelBuffer& pb, const uint8_t*, const uint8_t*) {
         pb.drawLine(Point(1, 1), Point(1, 1), 2);
       }, "......|......|......|......|......"},
      {"rounded", [](ManagedPixelBuffer& pb, const uint8_t*, const uint8_t*) {
         pb.drawRoundedRect(Rect(0, 0, 6, 5), 1, 3);
       }, ".3333.|3....3|3....3|3....3|.3333."},
      {"mask pixels", [](ManagedPixelBuffer& pb, const uint8_t* m, const uint8_t* s) {
         pb.maskRect(Rect(1, 1, 4, 4), s, m);
       }, "......|.1.3..|..5...|.789..|......"},
      {"mask value clipped", [](ManagedPixelBuffer& pb, const uint8_t* m, const uint8_t*) {
         // The rectangle starts one column left of the buffer, so column 0 reads mask bit 1,
         // giving the same picture as the next case.
         pb.maskRect(Rect(-1, 0, 2, 3), 4u, m);
       }, ".4....|4.....|44....|......|......"},
      {"mask from bit 1", [](ManagedPixelBuffer& pb, const uint8_t* m, const uint8_t*) {
         pb.maskRect(Rect(0, 0, 2, 3), 4u, m, 1, 1);
       }, ".4....|4.....|44....|......|......"},
  };
  for (const Case& c : cases) {
    ManagedPixelBuffer pb(pf8(), Rect(0, 0, 6, 5));
    c.draw(pb, mask, src);
    EXPECT_EQ(c.result, show(pb)) << c.name;
  }
}

TEST(PixelBuffer, CopiesWithinAndBetweenBuffers) {
  struct Case {
    Rect dest;
    Point delta;
    const char* result;
  } cases[] = {
      {Rect(1, 1, 4, 3), Point(1, 1), "1234|5123|9567"},   // down and right, overlapping
      {Rect(0, 0, 3, 2), Point(-1, -1), "6784|abc8|9abc"},  // up and left, overlapping
      {Rect(2, 0, 9, 3), Point(2, 0), "1212|5656|9a9a"},    // clipped to its source
  };
  for (const Case& c : cases) {
    ManagedPixelBuffer pb(pf8(), Rect(0, 0, 4, 3));
    number(pb);
    pb.copyRect(c.dest, c.delta);
    EXPECT_EQ(c.result, show(pb));

    ManagedPixelBuffer viaRegion(pf8(), Rect(0, 0, 4, 3));
    number(viaRegion);
    rfb::OneBoxRegion region(c.dest.intersect(viaRegion.getRect()));
    viaRegion.copyRegion(region.get(), c.delta);
    EXPECT_EQ(c.result, show(viaRegion));
  }

  // A region of two boxes moved down over itself.
  ManagedPixelBuffer pb(pf8(), Rect(0, 0, 4, 4));
  number(pb);
  pixman_region16_t two;
  pixman_box16_t boxes[] = {{0, 1, 1, 2}, {0, 2, 2, 3}};
  pixman_region_init_rects(&two, boxes, 2);
  pb.copyRegion(&two, Point(0, 1));
  pixman_region_fini(&two);
  // The lower box copied first, so row 2 got 5 and 6 from row 1 before row 1 was overwritten.
  EXPECT_EQ("1234|1678|56bc|defg", show(pb));

  // copyRegionFrom in chunks from another buffer.
  ManagedPixelBuffer from(pf8(), Rect(0, 0, 4, 4));
  number(from);
  ManagedPixelBuffer to(pf8(), Rect(0, 0, 3, 3));
  rfb::OneBoxRegion box(Rect(0, 0, 3, 2));
  // Chunks of 2x1 pixels read from the source one column right and one row down, giving source
  // rows 1 and 2 from column 1.
  to.copyRegionFrom(from, Point(1, 1), box.get(), Point(2, 1));
  EXPECT_EQ("678|abc|...", show(to));
}

TEST(PixelBuffer, CopyPixelsOrientedTurnsTheBlock) {
  // Source 3 wide, 2 high: 1 2 3 / 4 5 6.
  const uint8_t src[] = {1, 2, 3, 4, 5, 6};
  struct Case {
    int orientation, w, h;
    std::vector<uint8_t> out;
  } cases[] = {
      {0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {1, 2, 3, {4, 1, 5, 2, 6, 3}},
      {2, 3, 2, {6, 5, 4, 3, 2, 1}},
      {3, 2, 3, {3, 6, 2, 5, 1, 4}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(6);
    // Quarter turns read a source 3 wide, so srcStride is 3; otherwise 0 means w, which is also 3.
    rfb::copyPixelsOriented(src, out.data(), c.w, c.h, 1, c.orientation % 2 ? 3 : 0, 0,
                            c.orientation);
    EXPECT_EQ(c.out, out) << c.orientation;
  }
  // Four bytes a pixel, a destination stride wider than the row.
  const uint32_t wide[] = {1, 2, 3, 4};
  uint32_t out[6] = {0, 0, 0, 0, 0, 0};
  rfb::copyPixelsOriented(wide, out, 2, 2, 4, 0, 3, 2);
  // A half turn of 1 2 / 3 4 is 4 3 / 2 1; the third column of each destination row stays 0.
  EXPECT_EQ((std::vector<uint32_t>{4, 3, 0, 2, 1, 0}), std::vector<uint32_t>(out, out + 6));
}

class RecordingBuffer : public ManagedPixelBuffer {
public:
  // A 2x2 buffer whose regionChanged records each box of the region as text, or "empty" when there
  // are none.
  RecordingBuffer() : ManagedPixelBuffer(PixelFormat::rgb222(), Rect(0, 0, 2, 2)) {}
  void regionChanged(const rfb::Region* region) override {
    int n;
    const pixman_box16_t* b = pixman_region_rectangles(const_cast<rfb::Region*>(region), &n);
    for (int i = 0; i < n; i++) seen.push_back(Rect(rfb::RgnRect(b[i])).str().str());
    if (n == 0) seen.push_back("empty");
  }
  std::vector<std::string> seen;
};

TEST(PixelBuffer, RectChangedPassesOneClampedBox) {
  RecordingBuffer pb;
  pb.rectChanged(Rect(1, 2, 3, 4));
  // The box is clamped to 16-bit coordinates.
  pb.rectChanged(Rect(-40000, 0, 40000, 1));
  // A zero-width rectangle gives a region with no boxes.
  pb.rectChanged(Rect(5, 5, 5, 9));
  EXPECT_EQ((std::vector<std::string>{"1,2 to 3,4", "-32768,0 to 32767,1", "empty"}), pb.seen);
}

}  // namespace
