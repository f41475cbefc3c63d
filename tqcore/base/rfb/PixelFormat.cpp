/*
 * Describes how pixels are laid out (bits per pixel, depth, byte order, colour map or true colour,
 * and a maximum and shift for each channel). It converts that layout to and from its 16-byte wire
 * form and a short text name. decodePixel and encodePixel turn stored pixel values into 0..255
 * channels and back, scaling by each channel's maximum. At 16 and 32 bpp, big-endian formats are
 * byte-swapped before decoding and after encoding. The standard formats are function-local
 * statics, each built on its first call.
 */
#include "tqcore/base/rfb/PixelFormat.h"

#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace rfb {

namespace {

// Counts the set bits. For a maximum of the form 2^n - 1 this is n, the width of the channel.
int bitCount(uint32_t v) { return __builtin_popcount(v); }

// 2^n - 1 for n in 0..32; any other n gives a value no 16-bit maximum equals.
uint64_t mask(int n) { return n < 0 || n > 32 ? ~uint64_t(0) : (uint64_t(1) << n) - 1; }

// Shifts of 32 or more (possible in a format read from a peer) give 0.
uint32_t shiftLeft(uint32_t v, int s) { return s < 32 ? v << s : 0; }
uint32_t shiftRight(uint32_t v, int s) { return s < 32 ? v >> s : 0; }

// Rounds to the nearest value, and a zero maximum gives 0 instead of dividing by zero. For
// example, c 16 with max 31 gives (4080 + 15) / 31 = 132.
uint32_t scaleTo255(uint32_t c, uint32_t max) { return max ? (c * 255 + max / 2) / max : 0; }

// Appends to a text of size bytes, cut at its end.
void appendText(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// buf must already hold a NUL-terminated text, because writing starts at its current end.
// vsnprintf cuts the output to the space that is left.
void appendText(char* buf, size_t size, const char* fmt, ...) {
  size_t n = strlen(buf);
  va_list args;
  va_start(args, fmt);
  vsnprintf(buf + n, size - n, fmt, args);
  va_end(args);
}

// Looks at the first byte in memory of the value 1, which is 1 only on a little-endian host.
bool hostIsLittleEndian() {
  const uint16_t one = 1;
  return *reinterpret_cast<const uint8_t*>(&one) == 1;
}

// The format with the same pixel values stored in host byte order.
PixelFormat inHostOrder(PixelFormat pf) {
  // Only the flag changes. The shifts stay as they are, so every pixel value keeps its meaning and
  // only its stored byte order follows the host.
  pf.bigEndian = !hostIsLittleEndian();
  return pf;
}

}  // namespace

// The default layout is bgr233: blue takes the top 2 bits of the byte.
PixelFormat::PixelFormat()
    : bpp(8), depth(8), bigEndian(false), trueColour(true), redMax(7), greenMax(7), blueMax(3),
      alphaMax(0), redShift(0), greenShift(3), blueShift(6), alphaShift(0) {}

// Each int is converted to the field's narrower unsigned type, so a value out of range wraps.
PixelFormat::PixelFormat(int bpp_, int depth_, bool bigEndian_, bool trueColour_, int redMax_,
                         int greenMax_, int blueMax_, int redShift_, int greenShift_,
                         int blueShift_, int alphaShift_, int alphaMax_)
    : bpp(uint8_t(bpp_)), depth(uint8_t(depth_)), bigEndian(bigEndian_), trueColour(trueColour_),
      redMax(uint16_t(redMax_)), greenMax(uint16_t(greenMax_)), blueMax(uint16_t(blueMax_)),
      alphaMax(uint16_t(alphaMax_)), redShift(uint8_t(redShift_)),
      greenShift(uint8_t(greenShift_)), blueShift(uint8_t(blueShift_)),
      alphaShift(uint8_t(alphaShift_)) {}

bool PixelFormat::equal(const PixelFormat& o) const {
  if (bpp != o.bpp || depth != o.depth) return false;
  // A single byte has no byte order, so at 8 bpp the flag is ignored.
  if (bpp != 8 && bigEndian != o.bigEndian) return false;
  if (trueColour != o.trueColour) return false;
  // Colour-map formats compare only bpp, depth and byte order.
  if (!trueColour) return true;
  return redMax == o.redMax && greenMax == o.greenMax && blueMax == o.blueMax &&
         alphaMax == o.alphaMax && redShift == o.redShift && greenShift == o.greenShift &&
         blueShift == o.blueShift && alphaShift == o.alphaShift;
}

// bitCount is used as the channel's width. For example, rgb565 with redShift 12 needs 5 + 12 = 17
// > 16 bits and fails, as does an 8-bit alpha at shift 25 in 32 bpp.
bool PixelFormat::isValid() const {
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (depth < 1 || depth > bpp) return false;
  if (!trueColour) return depth <= 8;
  return bitCount(redMax) + redShift <= bpp && bitCount(greenMax) + greenShift <= bpp &&
         bitCount(blueMax) + blueShift <= bpp && bitCount(alphaMax) + alphaShift <= bpp;
}

// The shifted masks are ORed together, so bits where channels overlap count only once. For
// example, 8-bit red, green and blue plus a 4-bit alpha at 24 give a depth of 28.
void PixelFormat::computeDepth() {
  if (!trueColour) return;
  uint32_t all = shiftLeft(redMax, redShift) | shiftLeft(greenMax, greenShift) |
                 shiftLeft(blueMax, blueShift) | shiftLeft(alphaMax, alphaShift);
  depth = uint8_t(bitCount(all));
}

// When this holds, every channel sits inside a single byte of the pixel.
bool PixelFormat::isByteAligned() const {
  return redMax <= 255 && greenMax <= 255 && blueMax <= 255 && alphaMax <= 255 &&
         redShift % 8 == 0 && greenShift % 8 == 0 && blueShift % 8 == 0 && alphaShift % 8 == 0;
}

bool PixelFormat::makeLittleEndian() {
  if (!bigEndian) return true;
  // One byte needs no reordering, so only the flag changes.
  if (bpp == 8) {
    bigEndian = false;
    return true;
  }
  // A channel that spans a byte boundary, such as in rgb565, cannot be moved by reordering bytes,
  // so the format is left unchanged.
  if (!isByteAligned()) return false;
  bigEndian = false;
  // Reversing the bytes moves the byte at shift s to bpp - 8 - s. For example, red at 16 in 32 bpp
  // moves to 8.
  redShift = uint8_t(bpp - 8 - redShift);
  greenShift = uint8_t(bpp - 8 - greenShift);
  blueShift = uint8_t(bpp - 8 - blueShift);
  // Without alpha, alphaShift is left as it is.
  if (alphaMax) alphaShift = uint8_t(bpp - 8 - alphaShift);
  return true;
}

// Fields are read in wire order: four flag and size bytes, three 16-bit maxima, three shifts, then
// alphaShift and alphaMax in the RFB padding.
void PixelFormat::read(rdr::InStream* is) {
  bpp = is->readU8();
  depth = is->readU8();
  bigEndian = is->readU8() != 0;
  trueColour = is->readU8() != 0;
  redMax = is->readU16();
  greenMax = is->readU16();
  blueMax = is->readU16();
  redShift = is->readU8();
  greenShift = is->readU8();
  blueShift = is->readU8();
  alphaShift = is->readU8();
  alphaMax = is->readU16();
  // A peer that sends zero padding gives alphaMax 0. A padding whose alpha bits do not add up,
  // together with the colour bits, to depth is dropped. For example, depth 24 with 8-bit colours
  // and an 8-bit alpha gives 32 bits, so the alpha is cleared. depth itself is never changed.
  int bits = bitCount(redMax) + bitCount(greenMax) + bitCount(blueMax) + bitCount(alphaMax);
  if (bits != depth) {
    alphaMax = 0;
    alphaShift = 0;
  } else if (alphaMax == 0) {
    alphaShift = 0;
  }
}

// Uses the same field order as read, so a format whose channel bits sum to its depth comes back
// unchanged.
void PixelFormat::write(rdr::OutStream* os) const {
  os->writeU8(bpp);
  os->writeU8(depth);
  os->writeU8(bigEndian ? 1 : 0);
  os->writeU8(trueColour ? 1 : 0);
  os->writeU16(redMax);
  os->writeU16(greenMax);
  os->writeU16(blueMax);
  os->writeU8(redShift);
  os->writeU8(greenShift);
  os->writeU8(blueShift);
  os->writeU8(alphaShift);
  os->writeU16(alphaMax);
}

PixelFormat::Text PixelFormat::print() const {
  Text t;
  // appendText appends at strlen, so the buffer must start out empty.
  t.buf[0] = 0;
  appendText(t.buf, sizeof(t.buf), "depth %d (%d bpp)", int(depth), int(bpp));
  // Byte order is omitted at 8 bpp, as in equal.
  if (bpp != 8) appendText(t.buf, sizeof(t.buf), " %s-endian", bigEndian ? "big" : "little");
  if (!trueColour) {
    appendText(t.buf, sizeof(t.buf), " colour-map");
    return t;
  }
  const int rb = bitCount(redMax), gb = bitCount(greenMax), bb = bitCount(blueMax),
            ab = bitCount(alphaMax);
  const int rs = redShift, gs = greenShift, bs = blueShift, as = alphaShift, d = depth;

  // Red above green above blue.
  if (gs > bs && blueMax == mask(gs - bs) && rs > gs && greenMax == mask(rs - gs)) {
    // Red must fill the bits from its shift up to the depth, e.g. 31 = mask(16 - 11) for rgb565.
    if (d > rs && redMax == mask(d - rs)) {
      if (alphaMax == 0 && bs == 0) {
        appendText(t.buf, sizeof(t.buf), " rgb%d%d%d", rb, gb, bb);
        return t;
      }
      // Alpha fills the bits below blue. For example, shifts 24, 16, 8, 0 with alpha 255 = mask(8)
      // give rgba8888.
      if (alphaMax != 0 && as == 0 && bs != 0 && alphaMax == mask(bs)) {
        appendText(t.buf, sizeof(t.buf), " rgba%d%d%d%d", rb, gb, bb, ab);
        return t;
      }
    }
    // Alpha sits between red and the depth, as in argb8888 (alpha at 24, depth 32). This branch is
    // tried even when red does not reach the depth.
    if (bs == 0 && alphaMax != 0 && as > rs && redMax == mask(as - rs) && d > as &&
        alphaMax == mask(d - as)) {
      appendText(t.buf, sizeof(t.buf), " argb%d%d%d%d", ab, rb, gb, bb);
      return t;
    }
  }
  // Blue above green above red.
  if (gs > rs && redMax == mask(gs - rs) && bs > gs && greenMax == mask(bs - gs)) {
    if (d > bs && blueMax == mask(d - bs)) {
      if (alphaMax == 0 && rs == 0) {
        appendText(t.buf, sizeof(t.buf), " bgr%d%d%d", bb, gb, rb);
        return t;
      }
      if (alphaMax != 0 && as == 0 && rs != 0 && alphaMax == mask(rs)) {
        appendText(t.buf, sizeof(t.buf), " bgra%d%d%d%d", bb, gb, rb, ab);
        return t;
      }
    }
    if (rs == 0 && alphaMax != 0 && as > bs && blueMax == mask(as - bs) && d > as &&
        alphaMax == mask(d - as)) {
      appendText(t.buf, sizeof(t.buf), " abgr%d%d%d%d", ab, bb, gb, rb);
      return t;
    }
  }
  // Any layout that fits none of the compact patterns falls through to the long form.
  appendText(t.buf, sizeof(t.buf), " rgb max %d,%d,%d shift %d,%d,%d", int(redMax), int(greenMax), int(blueMax), rs, gs, bs);
  if (alphaMax) appendText(t.buf, sizeof(t.buf), " alpha max %d shift %d", int(alphaMax), as);
  return t;
}

bool PixelFormat::parse(const char* text) {
  if (!text) return false;
  int newDepth;
  bool isTrueColour;
  int bits[3] = {0, 0, 0};
  bool rgb = true;
  // The "pal" prefix is matched in any case.
  if (strncasecmp(text, "pal", 3) == 0) {
    const char* p = text + 3;
    long n = 0;
    // Leading digits only; more than a few cannot be a valid depth.
    int digits = 0;
    while (isdigit(static_cast<unsigned char>(*p)) && digits < 4) n = n * 10 + (*p++ - '0'), ++digits;
    // The text is rejected if it has no digits, if the depth is outside 1..8, or if a fifth digit
    // follows the four that were read.
    if (digits == 0 || n < 1 || n > 8 || isdigit(static_cast<unsigned char>(*p))) return false;
    newDepth = int(n);
    isTrueColour = false;
  } else {
    // The text must be exactly six characters: three letters and three digits.
    if (strlen(text) != 6) return false;
    if (strncasecmp(text, "rgb", 3) == 0)
      rgb = true;
    else if (strncasecmp(text, "bgr", 3) == 0)
      rgb = false;
    else
      return false;
    for (int i = 0; i < 3; i++) {
      char c = text[3 + i];
      // Zero widths are refused, so each channel has 1 to 9 bits and the depth is at most 27.
      if (c < '1' || c > '9') return false;
      bits[i] = c - '0';
    }
    newDepth = bits[0] + bits[1] + bits[2];
    isTrueColour = true;
  }

  trueColour = isTrueColour;
  depth = uint8_t(newDepth);
  // bpp rounds up to 8, 16 or 32, never 24. For example, rgb999 has depth 27 and gets 32 bpp.
  bpp = newDepth <= 8 ? 8 : newDepth <= 16 ? 16 : 32;
  bigEndian = false;
  // The alpha fields are not touched here either.
  if (!isTrueColour) {
    redMax = greenMax = blueMax = 0;
    redShift = greenShift = blueShift = 0;
    return true;
  }
  // The first channel of the name takes the top bits, the last the bottom.
  uint16_t hiMax = uint16_t(mask(bits[0])), midMax = uint16_t(mask(bits[1])),
           loMax = uint16_t(mask(bits[2]));
  // Shifts stack the channels: the last channel starts at 0, the middle one above it, the first
  // above both. For bgr233 the widths 2, 3, 3 give blue max 3 at 6, green max 7 at 3 and red max 7
  // at 0.
  uint8_t hiShift = uint8_t(bits[1] + bits[2]), midShift = uint8_t(bits[2]);
  greenMax = midMax;
  greenShift = midShift;
  if (rgb) {
    redMax = hiMax, redShift = hiShift, blueMax = loMax, blueShift = 0;
  } else {
    blueMax = hiMax, blueShift = hiShift, redMax = loMax, redShift = 0;
  }
  return true;
}

void PixelFormat::decodePixel(uint32_t p, Colour* c, const ColourMap* cm) const {
  // The byte swap comes first, so the shifts apply to the value in the format's own order. 24 bpp
  // is never swapped.
  if (bigEndian) {
    if (bpp == 16) p = swap16(p);
    else if (bpp == 32) p = swap32(p);
  }
  if (!trueColour) {
    c->r = c->g = c->b = 0;
    // Without a colour map the colour stays black.
    if (cm) cm->lookup(p, &c->r, &c->g, &c->b);
    c->a = 255;
    return;
  }
  c->r = shiftRight(p, redShift) & redMax;
  c->g = shiftRight(p, greenShift) & greenMax;
  c->b = shiftRight(p, blueShift) & blueMax;
  // Scaling by 255 is the identity, so the step is skipped when all three colour maxima are 255.
  if (!colours8()) {
    c->r = scaleTo255(c->r, redMax);
    c->g = scaleTo255(c->g, greenMax);
    c->b = scaleTo255(c->b, blueMax);
  }
  if (alphaMax == 0) {
    c->a = 255;
  } else {
    c->a = shiftRight(p, alphaShift) & alphaMax;
    // For example, a 4-bit alpha of 8 gives (2040 + 7) / 15 = 136.
    if (alphaMax != 255) c->a = scaleTo255(c->a, alphaMax);
  }
}

uint32_t PixelFormat::encodePixel(const Colour& c, const ColourMap* cm) const {
  uint32_t p;
  if (!trueColour) {
    p = cm ? cm->lookupIndex(c.r, c.g, c.b) : 0;
  } else {
    uint32_t r = c.r, g = c.g, b = c.b, a = c.a;
    if (!colours8()) {
      // Maps 0..255 onto 0..max with rounding. For example, blue 128 with max 31 gives (3968 +
      // 127) / 255 = 16.
      r = div255(r * redMax);
      g = div255(g * greenMax);
      b = div255(b * blueMax);
    }
    // With alphaMax 0 this makes a zero, so a format without alpha gets no alpha bits. A 4-bit
    // alpha of 136 gives div255(2040) = 8.
    if (alphaMax != 255) a = div255(a * alphaMax);
    p = shiftLeft(r, redShift) | shiftLeft(g, greenShift) | shiftLeft(b, blueShift) |
        shiftLeft(a, alphaShift);
  }
  // Swaps after the pixel is put together, mirroring decodePixel.
  if (bigEndian) {
    if (bpp == 16) p = swap16(p);
    else if (bpp == 32) p = swap32(p);
  }
  return p;
}

uint32_t PixelFormat::encodeRGB(uint32_t r, uint32_t g, uint32_t b, const ColourMap* cm) const {
  uint32_t p;
  if (!trueColour) {
    p = cm ? cm->lookupIndex(r, g, b) : 0;
  } else {
    if (!colours8()) {
      r = div255(r * redMax);
      g = div255(g * greenMax);
      b = div255(b * blueMax);
    }
    // No alpha term is added, so the alpha bits stay zero even in a format that has alpha.
    p = shiftLeft(r, redShift) | shiftLeft(g, greenShift) | shiftLeft(b, blueShift);
  }
  if (bigEndian) {
    if (bpp == 16) p = swap16(p);
    else if (bpp == 32) p = swap32(p);
  }
  return p;
}

const PixelFormat& PixelFormat::rgb888() {
  // Red is at the top: red at 16, green at 8, blue at 0.
  static const PixelFormat pf(32, 24, false, true, 255, 255, 255, 16, 8, 0);
  return pf;
}
const PixelFormat& PixelFormat::bgr888() {
  static const PixelFormat pf(32, 24, false, true, 255, 255, 255, 0, 8, 16);
  return pf;
}
const PixelFormat& PixelFormat::rgb565() {
  static const PixelFormat pf(16, 16, false, true, 31, 63, 31, 11, 5, 0);
  return pf;
}
const PixelFormat& PixelFormat::rgb555() {
  static const PixelFormat pf(16, 15, false, true, 31, 31, 31, 10, 5, 0);
  return pf;
}
const PixelFormat& PixelFormat::rgb222() {
  static const PixelFormat pf(8, 6, false, true, 3, 3, 3, 4, 2, 0);
  return pf;
}
const PixelFormat& PixelFormat::rgb111() {
  static const PixelFormat pf(8, 3, false, true, 1, 1, 1, 2, 1, 0);
  return pf;
}
const PixelFormat& PixelFormat::pal8() {
  static const PixelFormat pf(8, 8, false, false, 0, 0, 0, 0, 0, 0);
  return pf;
}
const PixelFormat& PixelFormat::argb8888() {
  static const PixelFormat pf(32, 32, false, true, 255, 255, 255, 16, 8, 0, 24, 255);
  return pf;
}
const PixelFormat& PixelFormat::nativeRgb888() {
  // Built from rgb888 on first use, with bigEndian set to match the host.
  static const PixelFormat pf = inHostOrder(rgb888());
  return pf;
}
const PixelFormat& PixelFormat::nativeArgb8888() {
  static const PixelFormat pf = inHostOrder(argb8888());
  return pf;
}
const PixelFormat& PixelFormat::nativeBgr888() {
  static const PixelFormat pf = inHostOrder(bgr888());
  return pf;
}
const PixelFormat& PixelFormat::rgba32() {
  // The shifts are chosen per host so that red is always the first byte in memory. On a
  // little-endian host red is at 0 with little-endian order; on a big-endian host red is at 24
  // with big-endian order.
  static const PixelFormat pf(32, 32, !hostIsLittleEndian(), true, 255, 255, 255,
                              hostIsLittleEndian() ? 0 : 24, hostIsLittleEndian() ? 8 : 16,
                              hostIsLittleEndian() ? 16 : 8, hostIsLittleEndian() ? 24 : 0, 255);
  return pf;
}

}  // namespace rfb
