// rfb::PixelFormat: how a pixel is laid out in memory (bits per pixel,
// depth, byte order, true colour or colour map, each channel's maximum and
// shift), its 16-byte wire form, its text form, and the decoding and
// encoding of single pixels. Used by every pixel buffer, the PNG reader and
// the scaler.
#pragma once

#include <cstdint>

#include "tqcore/base/rfb/ColourMap.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace rfb {

// div255(x): x / 255 rounded to nearest, (x + 127) / 255.
inline uint32_t div255(uint32_t x) { return (x + 127) / 255; }

class PixelFormat {
public:
  // A 128-byte text of print().
  struct Text {
    char buf[128];
    const char* str() const { return buf; }
  };

  // 8 bpp, depth 8, little-endian true colour: red 3 bits at 0, green 3 bits
  // at 3, blue 2 bits at 6 (bgr233), no alpha.
  PixelFormat();
  PixelFormat(int bpp, int depth, bool bigEndian, bool trueColour, int redMax, int greenMax,
              int blueMax, int redShift, int greenShift, int blueShift, int alphaShift = 0,
              int alphaMax = 0);

  // Same layout: bpp, depth, byte order (not at 8 bpp) and the true-colour
  // flag, and for true colour the maxima and shifts. Colour-map formats of
  // the same bpp and depth are equal whatever their other fields.
  bool equal(const PixelFormat& other) const;
  bool operator==(const PixelFormat& other) const { return equal(other); }
  bool operator!=(const PixelFormat& other) const { return !equal(other); }
  // bpp 8, 16, 24 or 32; 1 <= depth <= bpp; a colour map needs depth <= 8;
  // every true-colour channel's bit count plus its shift fits in bpp.
  bool isValid() const;
  // True colour: depth := the bits set in all four channel masks together.
  void computeDepth();
  // All maxima at most 255 and all shifts multiples of 8.
  bool isByteAligned() const;
  // Turns a big-endian format into the little-endian one of the same
  // memory layout; false (unchanged) when that is not possible because
  // the format is not byte-aligned.
  bool makeLittleEndian();

  // The 16-byte wire form: the RFB pixel format with the alpha channel in
  // its padding. After read, an alpha that does not add up to the depth
  // (zero padding from a peer) is dropped. read throws what the stream throws.
  void read(rdr::InStream* is);
  void write(rdr::OutStream* os) const;

  // "depth 24 (32 bpp) little-endian rgb888", "depth 8 (8 bpp) colour-map",
  // or the long form "... rgb max %d,%d,%d shift %d,%d,%d[ alpha max %d shift %d]".
  Text print() const;
  // "pal1".."pal8", or "rgbXYZ" / "bgrXYZ" with digits 1 to 9, in any case.
  // False (unchanged) on any other text; the alpha fields are kept.
  bool parse(const char* text);

  // The channels of pixel p in 0..255; alpha 255 when the format has none.
  // cm serves colour-map formats (black without one).
  void decodePixel(uint32_t p, Colour* c, const ColourMap* cm) const;
  // The pixel of colour c; a format without alpha drops it.
  uint32_t encodePixel(const Colour& c, const ColourMap* cm) const;
  // encodePixel without alpha: a true-colour pixel gets no alpha bits.
  uint32_t encodeRGB(uint32_t r, uint32_t g, uint32_t b, const ColourMap* cm) const;

  // Whether all three colour maxima are 255 (channels need no scaling).
  bool colours8() const { return redMax == 255 && greenMax == 255 && blueMax == 255; }
  bool hasAlpha() const { return alphaMax != 0; }
  int bytesPerPixel() const { return bpp / 8; }

  // The standard formats, each built once on first use.
  static const PixelFormat& rgb888();
  static const PixelFormat& bgr888();
  static const PixelFormat& rgb565();
  static const PixelFormat& rgb555();
  static const PixelFormat& rgb222();
  static const PixelFormat& rgb111();
  static const PixelFormat& pal8();
  static const PixelFormat& argb8888();
  static const PixelFormat& nativeRgb888();
  static const PixelFormat& nativeArgb8888();
  static const PixelFormat& nativeBgr888();
  // Bytes R, G, B, A in memory.
  static const PixelFormat& rgba32();

  uint8_t bpp;
  uint8_t depth;
  bool bigEndian;
  bool trueColour;
  uint16_t redMax, greenMax, blueMax, alphaMax;
  uint8_t redShift, greenShift, blueShift, alphaShift;
};

// Byte swaps of 16- and 32-bit pixel values.
inline uint32_t swap16(uint32_t v) { return ((v & 0xff) << 8) | ((v >> 8) & 0xff); }
inline uint32_t swap32(uint32_t v) {
  return (v << 24) | ((v & 0xff00) << 8) | ((v >> 8) & 0xff00) | (v >> 24);
}

}  // namespace rfb
