/*
 * Resamples a source buffer by area averaging into caller memory, through one kernel per pair of
 * formats. setSource and update choose the kernel from the source format and the destination
 * format held at that moment, and grow the per-column accumulators. readRect fetches only the
 * source pixels under the destination rectangle and gives the kernel both start positions on a
 * grid where a source pixel is dstSz units wide and a destination pixel srcSz units.
 */
#include "tqcore/base/tqutil/Scaler.h"

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/tqutil/ScaleKernels.h"

namespace tqutil {

namespace {

bool isExactly(const rfb::PixelFormat& pf, int bpp, int depth, int rMax, int gMax, int bMax,
               int rShift, int gShift, int bShift) {
  return pf.trueColour && (pf.bpp == 8 || !pf.bigEndian) && pf.bpp == bpp && pf.depth == depth &&
         pf.redMax == rMax && pf.greenMax == gMax && pf.blueMax == bMax && pf.alphaMax == 0 &&
         pf.redShift == rShift && pf.greenShift == gShift && pf.blueShift == bShift;
}

// The kernel of the three formats with a routine of their own, or null.
ScaleKernel specialKernel(const rfb::PixelFormat& pf) {
  if (isExactly(pf, 8, 6, 3, 3, 3, 4, 2, 0)) return scalekernels::rgb222;
  if (isExactly(pf, 16, 16, 31, 63, 31, 11, 5, 0)) return scalekernels::rgb565;
  if (isExactly(pf, 32, 24, 255, 255, 255, 16, 8, 0)) return scalekernels::rgb888;
  return nullptr;
}

// floor(a * b / c) and ceil(a * b / c) for non-negative values.
int64_t scaleDown(int64_t a, int64_t b, int64_t c) { return a * b / c; }
int64_t scaleUp(int64_t a, int64_t b, int64_t c) { return (a * b + c - 1) / c; }

}  // namespace

Scaler::Scaler() : accumCount_(0), src_(nullptr), dstCm_(nullptr), kernel_(nullptr) {}

Scaler::~Scaler() {}

void Scaler::setSource(const rfb::PixelBuffer* src, bool takeFormat) {
  src_ = src;
  if (!src) {
    kernel_ = nullptr;
    return;
  }
  coords_.srcSz = rfb::Point(src->width(), src->height());
  if (takeFormat) {
    dstPf_ = src->getPf();
    dstCm_ = src->getColourMap();
  }
  growAccum();
  kernel_ = chooseKernel(src->getPf(), dstPf_);
}

void Scaler::update() {
  if (!src_) return;
  growAccum();
  kernel_ = chooseKernel(src_->getPf(), dstPf_);
}

void Scaler::growAccum() {
  // Accumulators only grow, one per destination column, and are zeroed on allocation; the kernel
  // clears each entry after storing its row.
  if (accumCount_ >= coords_.dstSz.x) return;
  accum_.reset(new ScaleAccum[size_t(coords_.dstSz.x)]());
  accumCount_ = coords_.dstSz.x;
}

void Scaler::readRect(void* dst, const rfb::Rect& r, int dstStride) {
  // An empty rectangle returns before any check, so it never throws.
  if (r.isEmpty()) return;
  if (!kernel_) {
    if (!src_) throw plat::Exception("Scaler error: no source");
    throw plat::ExceptionFmt("Scaler error: %s to %s", src_->getPf().print().str(),
                             dstPf_.print().str());
  }
  // Positive sizes keep the divisions here and the kernel's reciprocals clear of zero.
  PLAT_ASSERT(coords_.srcSz.x > 0 && coords_.srcSz.y > 0 && coords_.dstSz.x > 0 && coords_.dstSz.y > 0);
  growAccum();

  const ScaleCoords& c = coords_;
  // Floor of the start, ceiling of the end: with a source 3 wide scaled to 2, destination column 1
  // needs source columns 1 to 3.
  int64_t sx0 = scaleDown(c.srcSz.x, r.tl.x, c.dstSz.x), sy0 = scaleDown(c.srcSz.y, r.tl.y, c.dstSz.y);
  int64_t sx1 = scaleUp(c.srcSz.x, r.br.x, c.dstSz.x), sy1 = scaleUp(c.srcSz.y, r.br.y, c.dstSz.y);
  const rfb::Point& origin = src_->getRect().tl;
  rfb::Rect srcRect(int32_t(sx0 + origin.x), int32_t(sy0 + origin.y), int32_t(sx1 + origin.x),
                    int32_t(sy1 + origin.y));

  ScaleArgs a;
  a.w = r.width();
  a.h = r.height();
  a.dst = static_cast<uint8_t*>(dst);
  // Strides count pixels, and zero means rows packed at the rectangle's width.
  a.dstStride = dstStride ? dstStride : r.width();
  a.dstPf = &dstPf_;
  a.dstCm = dstCm_;
  a.src = src_->getPixelsR(srcRect, &a.srcStride);
  a.srcPf = &src_->getPf();
  a.srcCm = src_->getColourMap();
  // In the example above, dstX0 = 3*1 = 3 and srcX0 = 2*1 = 2. Source pixel 1 spans 2..4 and
  // destination pixel 1 spans 3..6, so they overlap by one unit, and source pixel 2 by two.
  a.srcX0 = int64_t(c.dstSz.x) * sx0;
  a.srcY0 = int64_t(c.dstSz.y) * sy0;
  a.dstX0 = int64_t(c.srcSz.x) * r.tl.x;
  a.dstY0 = int64_t(c.srcSz.y) * r.tl.y;
  a.coords = &coords_;
  a.accum = accum_.get();
  kernel_(a);
}

ScaleKernel Scaler::chooseKernel(const rfb::PixelFormat& src, const rfb::PixelFormat& dst) {
  int srcIdx = src.bpp / 8 - 1, dstIdx = dst.bpp / 8 - 1;
  PLAT_ASSERT(srcIdx >= 0 && srcIdx <= 3 && dstIdx >= 0 && dstIdx <= 3);
  // Only the destination must be true colour; a colour-mapped source is loaded through its map.
  bool dstLittle = dst.trueColour && (dst.bpp == 8 || !dst.bigEndian);
  bool srcLittle = src.bpp == 8 || !src.bigEndian;
  if (dstLittle && srcLittle) {
    if (src.equal(dst)) {
      if (ScaleKernel special = specialKernel(dst)) return special;
      // The table is null for 8- and 24-bit formats with alpha, and readRect then throws.
      return scalekernels::sameFormat[(dst.alphaMax ? 4 : 0) + dstIdx];
    }
    if (dst.alphaMax != 0 && dst.bpp == 32) return scalekernels::toAlpha32[srcIdx];
  }
  // Other pairs involving alpha have no kernel.
  if (src.alphaMax != 0 || dst.alphaMax != 0) return nullptr;
  if (src.bpp == 8 && (dst.bpp == 8 || !dst.bigEndian)) return scalekernels::from8[dstIdx];
  return scalekernels::general[srcIdx * 4 + dstIdx];
}

}  // namespace tqutil
