// Pixel translation: the pixel operations, the copy of a rectangle between
// buffers of any formats through one of them, and the colour fills that use
// the same arithmetic.
#include <cstring>

#include "tqcore/base/rfb/PixelAccess.h"
#include "tqcore/base/rfb/PixelBuffer.h"

namespace rfb {

void pixelCopy(const Colour& src, Colour& dst) { dst = src; }

// For premultiplied colours, where each channel is at most src.a, the sum is at most src.r + k =
// src.a + 255 - src.a = 255. Example: src (100, 0, 0, 128) over dst red 200 gives k 127 and red
// 100 + 100 = 200.
void pixelOver(const Colour& src, Colour& dst) {
  uint32_t k = 255 - src.a;
  dst.r = src.r + div255(dst.r * k);
  dst.g = src.g + div255(dst.g * k);
  dst.b = src.b + div255(dst.b * k);
  dst.a = src.a + div255(dst.a * k);
}

namespace {
// The weights sum to 65536, so white maps to 255 and the result never exceeds 255.
uint32_t luminance(const Colour& c) { return (19661 * c.r + 38666 * c.g + 7209 * c.b) >> 16; }
}  // namespace

void pixelGrey(const Colour& src, Colour& dst) {
  uint32_t l = luminance(src);
  dst.r = dst.g = dst.b = l;
  dst.a = src.a;
}

void pixelGreyOver(const Colour& src, Colour& dst) {
  uint32_t l = luminance(src), k = 255 - src.a;
  // Same as pixelOver, with the luminance in place of each source channel.
  dst.r = l + div255(dst.r * k);
  dst.g = l + div255(dst.g * k);
  dst.b = l + div255(dst.b * k);
  dst.a = src.a + div255(dst.a * k);
}

void pixelPremultiply(const Colour& src, Colour& dst) {
  dst.r = div255(src.r * src.a);
  dst.g = div255(src.g * src.a);
  dst.b = div255(src.b * src.a);
  dst.a = src.a;
}

void pixelUnpremultiply(const Colour& src, Colour& dst) {
  // Returns early to avoid dividing by zero.
  if (src.a == 0) {
    dst.r = dst.g = dst.b = dst.a = 0;
    return;
  }
  dst.r = (src.r * 255 + src.a / 2) / src.a;
  dst.g = (src.g * 255 + src.a / 2) / src.a;
  dst.b = (src.b * 255 + src.a / 2) / src.a;
  dst.a = src.a;
}

void pixelHalfOver(const Colour& src, Colour& dst) {
  // h is half of the source alpha, rounded, and k its complement. Source alpha 255 gives h 127 and
  // k 128, so a source red of 255 over a dst red of 0 gives 127.
  uint32_t h = (src.a * 127 + 127) / 255, k = 255 - h;
  dst.r = (src.r * 127 + k * dst.r + 127) / 255;
  dst.g = (src.g * 127 + k * dst.g + 127) / 255;
  dst.b = (src.b * 127 + k * dst.b + 127) / 255;
  dst.a = (src.a * 127 + 127 + k * dst.a) / 255;
}

namespace {

// The strides count pixels, not bytes; convertRect multiplies them by the pixel size. w and h are
// those of the clipped rectangle.
struct ConvertArgs {
  const uint8_t* src;
  int srcStride;
  const PixelFormat* srcPf;
  const ColourMap* srcCm;
  uint8_t* dst;
  int dstStride;
  const PixelFormat* dstPf;
  const ColourMap* dstCm;
  int w, h;
  PixelOp op;
};

// One member of the converter family: fixed-width loads and stores, the
// per-pixel decode, operation and encode. Operations that do not read the
// destination (copy, premultiply) skip decoding it; the result is the same.
template <int SB, int DB>
void convertRect(const ConvertArgs& a) {
  // For these two operations the destination does not affect the result, so it is not decoded.
  const bool readDst = a.op != pixelCopy && a.op != pixelPremultiply;
  const uint8_t* srow = a.src;
  uint8_t* drow = a.dst;
  // d starts at zero so an operation that does not read the destination never sees an
  // uninitialised value.
  Colour s, d = {0, 0, 0, 0};
  for (int y = 0; y < a.h; y++) {
    const uint8_t* sp = srow;
    uint8_t* dp = drow;
    for (int x = 0; x < a.w; x++, sp += SB, dp += DB) {
      a.srcPf->decodePixel(loadPixel<SB>(sp), &s, a.srcCm);
      if (readDst) a.dstPf->decodePixel(loadPixel<DB>(dp), &d, a.dstCm);
      a.op(s, d);
      storePixel<DB>(dp, a.dstPf->encodePixel(d, a.dstCm));
    }
    // Converts the pixel strides to byte offsets for the next row.
    srow += size_t(a.srcStride) * SB;
    drow += size_t(a.dstStride) * DB;
  }
}

typedef void (*Converter)(const ConvertArgs&);

// Returns null for pixel sizes other than 1 to 4 bytes.
template <int DB>
Converter converterFrom(int srcBytes) {
  switch (srcBytes) {
    case 1: return convertRect<1, DB>;
    case 2: return convertRect<2, DB>;
    case 3: return convertRect<3, DB>;
    case 4: return convertRect<4, DB>;
  }
  return nullptr;
}

// Chosen by the destination's bits per pixel, then the source's; null for
// any other bpp.
Converter chooseConverter(const PixelFormat& dst, const PixelFormat& src) {
  // A bpp that is not a whole number of bytes, such as 12, has no converter.
  if (src.bpp % 8 || dst.bpp % 8) return nullptr;
  switch (dst.bpp) {
    case 8: return converterFrom<1>(src.bpp / 8);
    case 16: return converterFrom<2>(src.bpp / 8);
    case 24: return converterFrom<3>(src.bpp / 8);
    case 32: return converterFrom<4>(src.bpp / 8);
  }
  return nullptr;
}

// Premultiplication between equal 32-bit formats of 8-bit channels with
// alpha (decoded images): the same arithmetic as the converter, with the
// channels taken straight from their bytes.
bool isBytePremultiply(const PixelFormat& src, const PixelFormat& dst, PixelOp op) {
  // These conditions make the fast path match the general one. Equal formats, with colour maxima
  // and alpha max all 255, need no scaling. Little-endian order needs no swap. Byte alignment
  // keeps each channel inside one byte.
  return op == pixelPremultiply && src.equal(dst) && dst.bpp == 32 && dst.trueColour &&
         !dst.bigEndian && dst.colours8() && dst.alphaMax == 255 && dst.isByteAligned();
}

template <int RS, int GS, int BS, int AS>
void premultiplyRow(const uint8_t* src, uint8_t* dst, int w) {
  for (int x = 0; x < w; x++) {
    uint32_t p = loadPixel<4>(src + size_t(x) * 4);
    // The source alpha is kept and written back unchanged.
    uint32_t al = p >> AS & 255;
    uint32_t r = div255((p >> RS & 255) * al), g = div255((p >> GS & 255) * al),
             b = div255((p >> BS & 255) * al);
    storePixel<4>(dst + size_t(x) * 4, r << RS | g << GS | b << BS | al << AS);
  }
}

void premultiplyBytes(const ConvertArgs& a) {
  const PixelFormat& pf = *a.dstPf;
  const int rs = pf.redShift, gs = pf.greenShift, bs = pf.blueShift, as = pf.alphaShift;
  // The layouts of decoded images get fixed shifts, which the compiler
  // turns into vector code.
  void (*row)(const uint8_t*, uint8_t*, int) = nullptr;
  // Two layouts get constant shifts: red at 16 with blue at 0, and red at 0 with blue at 16, both
  // with alpha at 24. Any other shifts take the loop below with runtime shifts.
  if (rs == 16 && gs == 8 && bs == 0 && as == 24) row = premultiplyRow<16, 8, 0, 24>;
  else if (rs == 0 && gs == 8 && bs == 16 && as == 24) row = premultiplyRow<0, 8, 16, 24>;
  const uint8_t* srow = a.src;
  uint8_t* drow = a.dst;
  for (int y = 0; y < a.h; y++) {
    if (row) {
      row(srow, drow, a.w);
    } else {
      for (int x = 0; x < a.w; x++) {
        uint32_t p = loadPixel<4>(srow + size_t(x) * 4);
        uint32_t al = p >> as & 255;
        uint32_t r = div255((p >> rs & 255) * al), g = div255((p >> gs & 255) * al),
                 b = div255((p >> bs & 255) * al);
        storePixel<4>(drow + size_t(x) * 4, r << rs | g << gs | b << bs | al << as);
      }
    }
    srow += size_t(a.srcStride) * 4;
    drow += size_t(a.dstStride) * 4;
  }
}

}  // namespace

void WritablePixelBuffer::copyRectFrom(const PixelBuffer& src, const Point& srcPos,
                                       const Rect& dstRect, PixelOp op) {
  // dst point p takes the source pixel at srcPos + (p - dstRect.tl).
  Point toDst(dstRect.tl.x - srcPos.x, dstRect.tl.y - srcPos.y);
  // The source rectangle is moved into destination coordinates, then clipped to dstRect and to
  // this buffer. Example: srcPos (10, 10) and dstRect starting at (0, 0) give toDst (-10, -10), so
  // a 100x100 source covers (-10, -10) to (90, 90).
  Rect r = dstRect.intersect(src.getRect().translate(toDst)).intersect(rect);
  if (r.isEmpty()) return;
  Rect srcRect = r.translate(toDst.negate());

  // A source without alpha decodes with alpha 255, so over gives k 0 and dst equals src, the same
  // as a copy.
  if (op == pixelOver && src.getPf().alphaMax == 0) op = pixelCopy;
  // Equal formats under a plain copy need no per-pixel work, so the bytes are written directly.
  if (op == pixelCopy && src.getPf().equal(pf)) {
    int srcStride;
    const uint8_t* pixels = src.getPixelsR(srcRect, &srcStride);
    writeRect(r, pixels, srcStride);
    return;
  }
  Converter convert = isBytePremultiply(src.getPf(), pf, op) ? premultiplyBytes
                                                             : chooseConverter(pf, src.getPf());
  // With no converter for these pixel sizes, the destination is left untouched.
  if (!convert) return;
  ConvertArgs a;
  a.src = src.getPixelsR(srcRect, &a.srcStride);
  a.srcPf = &src.getPf();
  a.srcCm = src.getColourMap();
  a.dst = getPixelsRW(r, &a.dstStride);
  a.dstPf = &pf;
  a.dstCm = getColourMap();
  a.w = r.width();
  a.h = r.height();
  a.op = op;
  convert(a);
}

void WritablePixelBuffer::fillGradient(const Rect& r, const Colour& c1, const Colour& c2) {
  Rect c = r.intersect(rect);
  if (c.isEmpty()) return;
  // Rows are interpolated over the whole of r, not the clipped part, so clipping does not shift
  // the gradient. c1 falls on r's top row and c2 on its bottom row.
  int n = r.height() - 1;
  auto mix = [n](uint32_t a, uint32_t b, int i) -> uint32_t {
    if (n == 0) return a;
    // Linear interpolation, rounded by + n / 2. Example: 0 to 255 over n 3 gives 256 / 3 = 85 for
    // row 1.
    int64_t v = int64_t(a) + (int64_t(int64_t(b) - int64_t(a)) * i + n / 2) / n;
    return uint32_t(v);
  };
  for (int y = c.tl.y; y < c.br.y; y++) {
    int i = y - r.tl.y;
    // Every row is opaque.
    Colour row = {mix(c1.r, c2.r, i), mix(c1.g, c2.g, i), mix(c1.b, c2.b, i), 255};
    fillRect(Rect(c.tl.x, y, c.br.x, y + 1), pixelFromRGB(row));
  }
}

namespace {

inline uint32_t blendChannel(uint32_t dst, uint32_t k, uint32_t m, uint32_t colour) {
  // Example: coverage 0 keeps dst, since k is 255 and (255 * dst + 127) / 255 = dst. Coverage 255
  // with an opaque colour gives the colour.
  return (dst * k + m * colour + 127) / 255;
}

// The general path for one pixel size: decode, blend, encode.
template <int B>
void blendGeneral(uint8_t* row, int stride, int w, int h, const uint8_t* mask, int maskStride,
                  const Colour& c, const PixelFormat& pf, const ColourMap* cm) {
  for (int y = 0; y < h; y++) {
    uint8_t* p = row;
    // The mask advances by maskStride bytes per row, separately from the pixel stride.
    const uint8_t* m = mask + size_t(y) * maskStride;
    for (int x = 0; x < w; x++, p += B) {
      uint32_t cov = m[x];
      Colour d;
      pf.decodePixel(loadPixel<B>(p), &d, cm);
      // The colour's alpha scaled by coverage sets how much of the destination remains.
      uint32_t k = 255 - div255(cov * c.a);
      d.r = blendChannel(d.r, k, cov, c.r);
      d.g = blendChannel(d.g, k, cov, c.g);
      d.b = blendChannel(d.b, k, cov, c.b);
      d.a = blendChannel(d.a, k, cov, c.a);
      storePixel<B>(p, pf.encodePixel(d, cm));
    }
    row += size_t(stride) * B;
  }
}

// rgb888: the channels are bytes; alpha is not stored.
void blendRgb888(uint8_t* row, int stride, int w, int h, const uint8_t* mask, int maskStride,
                 const Colour& c) {
  const bool opaque = c.a == 255;
  for (int y = 0; y < h; y++) {
    uint32_t* p = reinterpret_cast<uint32_t*>(row);
    const uint8_t* m = mask + size_t(y) * maskStride;
    for (int x = 0; x < w; x++) {
      uint32_t cov = m[x];
      uint32_t v;
      // Reading through memcpy needs no 4-byte alignment of the row.
      memcpy(&v, &p[x], 4);
      // For an opaque colour, div255(cov * 255) equals cov, so the shortcut gives the same k.
      uint32_t k = opaque ? 255 - cov : 255 - div255(cov * c.a);
      uint32_t r = blendChannel((v >> 16) & 255, k, cov, c.r);
      uint32_t g = blendChannel((v >> 8) & 255, k, cov, c.g);
      uint32_t b = blendChannel(v & 255, k, cov, c.b);
      // The top byte is written as 0, since this layout stores no alpha.
      v = r << 16 | g << 8 | b;
      memcpy(&p[x], &v, 4);
    }
    row += size_t(stride) * 4;
  }
}

}  // namespace

void WritablePixelBuffer::blendMask(const Rect& r, const uint8_t* mask, int maskStride,
                                    const Colour& c) {
  Rect cl = r.intersect(rect);
  if (cl.isEmpty()) return;
  // A stride of 0 means the mask rows are exactly r's width.
  if (maskStride == 0) maskStride = r.width();
  // The mask covers all of r, so it is offset to the first pixel of the clipped rectangle.
  const uint8_t* m = mask + size_t(cl.tl.y - r.tl.y) * maskStride + (cl.tl.x - r.tl.x);
  int stride;
  uint8_t* row = getPixelsRW(cl, &stride);
  int w = cl.width(), h = cl.height();
  if (pf.equal(PixelFormat::rgb888())) {
    blendRgb888(row, stride, w, h, m, maskStride, c);
    return;
  }
  // Any other bpp leaves the pixels unchanged.
  switch (pf.bpp) {
    case 8: blendGeneral<1>(row, stride, w, h, m, maskStride, c, pf, getColourMap()); break;
    case 16: blendGeneral<2>(row, stride, w, h, m, maskStride, c, pf, getColourMap()); break;
    case 24: blendGeneral<3>(row, stride, w, h, m, maskStride, c, pf, getColourMap()); break;
    case 32: blendGeneral<4>(row, stride, w, h, m, maskStride, c, pf, getColourMap()); break;
  }
}

}  // namespace rfb
