// The scaler's 31 kernels: one template of the area-averaging arithmetic,
// instantiated per source and destination pixel layout so that the inner
// loops load, convert and store with no format dispatch.
#include "tqcore/base/tqutil/ScaleKernels.h"

#include "tqcore/base/rfb/PixelAccess.h"

namespace tqutil {
namespace scalekernels {

namespace {

using rfb::ColourMap;
using rfb::PixelFormat;

inline uint32_t shr(uint32_t v, int s) { return s < 32 ? v >> s : 0; }
inline uint32_t shl(uint32_t v, int s) { return s < 32 ? v << s : 0; }
inline uint32_t to255(uint32_t c, uint32_t max) { return max ? (c * 255 + max / 2) / max : 0; }

// Source pixels turned into red, green, blue (and alpha) in 0..255: byte
// swapped when big-endian, through the colour map when not true colour.
template <int B, int N>
struct RgbSource {
  static const int Bytes = B;
  explicit RgbSource(const ScaleArgs& a) : pf(*a.srcPf), cm(a.srcCm) {}
  void load(const uint8_t* p, uint32_t* ch) const {
    uint32_t v = rfb::loadPixel<B>(p);
    if (pf.bigEndian) {
      if (B == 2) v = rfb::swap16(v);
      else if (B == 4) v = rfb::swap32(v);
    }
    if (!pf.trueColour) {
      ch[0] = ch[1] = ch[2] = 0;
      if (cm) cm->lookup(v, &ch[0], &ch[1], &ch[2]);
      if (N == 4) ch[3] = 255;
      return;
    }
    ch[0] = shr(v, pf.redShift) & pf.redMax;
    ch[1] = shr(v, pf.greenShift) & pf.greenMax;
    ch[2] = shr(v, pf.blueShift) & pf.blueMax;
    if (!pf.colours8()) {
      ch[0] = to255(ch[0], pf.redMax);
      ch[1] = to255(ch[1], pf.greenMax);
      ch[2] = to255(ch[2], pf.blueMax);
    }
    if (N == 4) {
      if (pf.alphaMax == 0) {
        ch[3] = 255;
      } else {
        ch[3] = shr(v, pf.alphaShift) & pf.alphaMax;
        if (pf.alphaMax != 255) ch[3] = to255(ch[3], pf.alphaMax);
      }
    }
  }
  const PixelFormat& pf;
  const ColourMap* cm;
};

// 0..255 channels packed into a destination pixel; with Swap, 16- and
// 32-bit pixels of a big-endian format are written byte-swapped.
template <int B, int N, bool Swap>
struct RgbDest {
  static const int Bytes = B;
  explicit RgbDest(const ScaleArgs& a) : pf(*a.dstPf), cm(a.dstCm) {}
  void store(uint8_t* p, const uint32_t* ch) const {
    uint32_t v;
    if (!pf.trueColour) {
      v = cm ? cm->lookupIndex(ch[0], ch[1], ch[2]) : 0;
    } else {
      uint32_t r = ch[0], g = ch[1], b = ch[2];
      if (!pf.colours8()) {
        r = rfb::div255(r * pf.redMax);
        g = rfb::div255(g * pf.greenMax);
        b = rfb::div255(b * pf.blueMax);
      }
      v = shl(r, pf.redShift) | shl(g, pf.greenShift) | shl(b, pf.blueShift);
      if (N == 4) {
        uint32_t al = ch[3];
        if (pf.alphaMax != 255) al = rfb::div255(al * pf.alphaMax);
        v |= shl(al, pf.alphaShift);
      }
    }
    if (Swap && pf.bigEndian) {
      if (B == 2) v = rfb::swap16(v);
      else if (B == 4) v = rfb::swap32(v);
    }
    rfb::storePixel<B>(p, v);
  }
  const PixelFormat& pf;
  const ColourMap* cm;
};

// Raw channel values of a little-endian (or 8-bit) true-colour format.
template <int B, int N>
struct RawSource {
  static const int Bytes = B;
  explicit RawSource(const ScaleArgs& a) : pf(*a.srcPf) {}
  void load(const uint8_t* p, uint32_t* ch) const {
    uint32_t v = rfb::loadPixel<B>(p);
    ch[0] = shr(v, pf.redShift) & pf.redMax;
    ch[1] = shr(v, pf.greenShift) & pf.greenMax;
    ch[2] = shr(v, pf.blueShift) & pf.blueMax;
    if (N == 4) ch[3] = shr(v, pf.alphaShift) & pf.alphaMax;
  }
  const PixelFormat& pf;
};

template <int B, int N>
struct RawDest {
  static const int Bytes = B;
  explicit RawDest(const ScaleArgs& a) : pf(*a.dstPf) {}
  void store(uint8_t* p, const uint32_t* ch) const {
    uint32_t v = shl(ch[0], pf.redShift) | shl(ch[1], pf.greenShift) | shl(ch[2], pf.blueShift);
    if (N == 4) v |= shl(ch[3], pf.alphaShift);
    rfb::storePixel<B>(p, v);
  }
  const PixelFormat& pf;
};

// Raw channels with the shifts and masks fixed at compile time.
template <int B, int RS, int GS, int BS, uint32_t RM, uint32_t GM, uint32_t BM>
struct FixedRaw {
  static const int Bytes = B;
  explicit FixedRaw(const ScaleArgs&) {}
  void load(const uint8_t* p, uint32_t* ch) const {
    uint32_t v = rfb::loadPixel<B>(p);
    ch[0] = (v >> RS) & RM;
    ch[1] = (v >> GS) & GM;
    ch[2] = (v >> BS) & BM;
  }
  void store(uint8_t* p, const uint32_t* ch) const {
    rfb::storePixel<B>(p, ch[0] << RS | ch[1] << GS | ch[2] << BS);
  }
};

// The arithmetic every kernel shares. Along x a source pixel is dstSz.x
// units wide and a destination pixel srcSz.x units; along y likewise. Each
// source row's contribution to a destination pixel is normalised by
// srcSz.x and weighted by the rows' vertical overlap; the column sums are
// normalised by srcSz.y when the destination row is complete. Sums are
// 64-bit so that raw channels wider than 8 bits cannot overflow them.
template <class Src, class Dst, int N>
void scaleKernel(const ScaleArgs& a) {
  const Src src(a);
  const Dst dst(a);
  const int64_t sx = a.coords->srcSz.x, sy = a.coords->srcSz.y;
  const int64_t dx = a.coords->dstSz.x, dy = a.coords->dstSz.y;
  const uint64_t rx = (uint64_t(1) << 23) / uint64_t(sx), ry = (uint64_t(1) << 23) / uint64_t(sy);
  const uint8_t* srow = a.src;
  uint8_t* drow = a.dst;
  int64_t u = a.srcY0, v = a.dstY0;
  ScaleAccum* acc = a.accum;

  for (int j = 0; j < a.h; j++, v += sy) {
    const int64_t vEnd = v + sy;
    for (;;) {
      int64_t top = u > v ? u : v, bottom = u + dy < vEnd ? u + dy : vEnd;
      int64_t wy = bottom - top;
      if (wy > 0) {
        // One source row across every destination column.
        const uint8_t* sp = srow;
        int64_t q = a.srcX0, p = a.dstX0;
        uint32_t ch[4] = {0, 0, 0, 0};
        bool loaded = false;
        for (int i = 0; i < a.w; i++, p += sx) {
          const int64_t pEnd = p + sx;
          uint64_t sum[4] = {0, 0, 0, 0};
          for (;;) {
            if (!loaded) {
              src.load(sp, ch);
              loaded = true;
            }
            int64_t left = q > p ? q : p, right = q + dx < pEnd ? q + dx : pEnd;
            uint64_t ov = uint64_t(right - left);
            for (int c = 0; c < N; c++) sum[c] += uint64_t(ch[c]) * ov;
            if (q + dx > pEnd) break;  // it reaches into the next column
            q += dx;
            sp += Src::Bytes;
            loaded = false;
            if (q >= pEnd) break;
          }
          for (int c = 0; c < N; c++) {
            uint64_t norm = ((sum[c] + uint64_t(sx / 2)) * rx) >> 23;
            acc[i].c[c] += uint32_t(norm * uint64_t(wy));
          }
        }
      }
      if (u + dy < vEnd) {
        u += dy;
        srow += size_t(a.srcStride) * Src::Bytes;
      } else {
        break;  // it may reach into the next destination row
      }
    }
    uint8_t* dp = drow;
    for (int i = 0; i < a.w; i++, dp += Dst::Bytes) {
      uint32_t out[4];
      for (int c = 0; c < N; c++) {
        out[c] = uint32_t(((uint64_t(acc[i].c[c]) + uint64_t(sy / 2)) * ry) >> 23);
        acc[i].c[c] = 0;
      }
      dst.store(dp, out);
    }
    drow += size_t(a.dstStride) * Dst::Bytes;
  }
}

template <int SB, int DB>
void generalKernel(const ScaleArgs& a) {
  scaleKernel<RgbSource<SB, 3>, RgbDest<DB, 3, true>, 3>(a);
}
template <int DB>
void from8Kernel(const ScaleArgs& a) {
  scaleKernel<RgbSource<1, 3>, RgbDest<DB, 3, false>, 3>(a);
}
template <int B, int N>
void sameKernel(const ScaleArgs& a) {
  scaleKernel<RawSource<B, N>, RawDest<B, N>, N>(a);
}
template <int SB>
void toAlpha32Kernel(const ScaleArgs& a) {
  scaleKernel<RgbSource<SB, 4>, RgbDest<4, 4, false>, 4>(a);
}
template <class F>
void fixedKernel(const ScaleArgs& a) {
  scaleKernel<F, F, 3>(a);
}

typedef FixedRaw<1, 4, 2, 0, 3, 3, 3> Raw222;
typedef FixedRaw<2, 11, 5, 0, 31, 63, 31> Raw565;
typedef FixedRaw<4, 16, 8, 0, 255, 255, 255> Raw888;

}  // namespace

const ScaleKernel general[16] = {
    generalKernel<1, 1>, generalKernel<1, 2>, generalKernel<1, 3>, generalKernel<1, 4>,
    generalKernel<2, 1>, generalKernel<2, 2>, generalKernel<2, 3>, generalKernel<2, 4>,
    generalKernel<3, 1>, generalKernel<3, 2>, generalKernel<3, 3>, generalKernel<3, 4>,
    generalKernel<4, 1>, generalKernel<4, 2>, generalKernel<4, 3>, generalKernel<4, 4>,
};

const ScaleKernel from8[4] = {generalKernel<1, 1>, from8Kernel<2>, generalKernel<1, 3>,
                              from8Kernel<4>};

const ScaleKernel sameFormat[8] = {
    sameKernel<1, 3>, sameKernel<2, 3>, sameKernel<3, 3>, sameKernel<4, 3>,
    nullptr,          sameKernel<2, 4>, nullptr,          sameKernel<4, 4>,
};

const ScaleKernel toAlpha32[4] = {toAlpha32Kernel<1>, toAlpha32Kernel<2>, toAlpha32Kernel<3>,
                                  toAlpha32Kernel<4>};

const ScaleKernel rgb222 = fixedKernel<Raw222>;
const ScaleKernel rgb565 = fixedKernel<Raw565>;
const ScaleKernel rgb888 = fixedKernel<Raw888>;

}  // namespace scalekernels
}  // namespace tqutil
