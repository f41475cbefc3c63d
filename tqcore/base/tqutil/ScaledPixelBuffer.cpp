#include "tqcore/base/tqutil/ScaledPixelBuffer.h"

#include "tqcore/base/plat/AssertionFail.h"

namespace tqutil {

ScaledPixelBuffer::ScaledPixelBuffer(rfb::PixelBuffer* src, const rfb::Point& size, bool refreshNow)
    : pb(nullptr) {
  setSize(size);
  setSource(src, true);
  if (refreshNow) rectChanged(rect);
}

ScaledPixelBuffer::~ScaledPixelBuffer() {}

bool ScaledPixelBuffer::isPassThrough() const {
  const ScaleCoords& c = scaler_.coords();
  return pb && c.srcSz == c.dstSz && pf.equal(pb->getPf());
}

// After any change: no copy when the sizes match and there is either no
// source yet or the formats match (reads then go to the source); otherwise
// a copy of the own size.
void ScaledPixelBuffer::applyCacheRule() {
  const ScaleCoords& c = scaler_.coords();
  if (c.srcSz == c.dstSz && (!pb || pf.equal(pb->getPf())))
    cache_.setSize(0, 0);
  else
    cache_.setSize(rect.width(), rect.height());
}

void ScaledPixelBuffer::setSize(const rfb::Point& size) {
  rect.br = rect.tl.translate(size);
  scaler_.setDstSize(size);
  scaler_.update();
  applyCacheRule();
}

// This buffer, the scaler's destination and the copy always share one
// format and colour map.
void ScaledPixelBuffer::setFormat(const rfb::PixelFormat& newPf, const rfb::ColourMap* cm) {
  pf = newPf;
  colourMap = cm;
  scaler_.setDstFormat(newPf, cm);
  cache_.setPf(newPf);
  cache_.setColourMap(cm);
  scaler_.update();
  applyCacheRule();
}

// Reads go to the copy, or straight to the source in pass-through (the
// rectangle moved from this buffer's origin to the source's); the source
// must be set by then.
const uint8_t* ScaledPixelBuffer::getPixelsR(const rfb::Rect& r, int* stride) const {
  PLAT_ASSERT(pb);
  if (isPassThrough())
    return pb->getPixelsR(r.translate(rect.tl.negate()).translate(pb->getRect().tl), stride);
  return cache_.getPixelsR(r.translate(rect.tl.negate()), stride);
}

void ScaledPixelBuffer::setSource(rfb::PixelBuffer* src, bool takeFormat) {
  pb = src;
  scaler_.setSource(src, takeFormat);
  if (!src) return;
  if (takeFormat) setFormat(src->getPf(), src->getColourMap());
  if (cache_.getRect().isEmpty()) {
    rect.br = rect.tl.translate(rfb::Point(src->width(), src->height()));
    scaler_.setDstSize(rfb::Point(rect.width(), rect.height()));
    scaler_.update();
    applyCacheRule();
  }
}

void ScaledPixelBuffer::regionChanged(const rfb::Region* region) {
  const pixman_box16_t* extents = pixman_region_extents(const_cast<rfb::Region*>(region));
  rfb::Rect box = rfb::Rect(rfb::RgnRect(*extents)).translate(rect.tl.negate());
  const ScaleCoords& c = scaler_.coords();
  // Nothing to map from or to: an empty region, source or size.
  if (box.isEmpty() || !pb || c.srcSz.x <= 0 || c.srcSz.y <= 0 || c.dstSz.x <= 0 || c.dstSz.y <= 0)
    return;
  box = box.intersect(rfb::Rect(0, 0, c.dstSz.x, c.dstSz.y));
  if (box.isEmpty()) return;

  // The source area under box: floor of the top-left, ceiling of the
  // bottom-right, as the scaler reads it.
  auto down = [](int64_t a, int64_t b, int64_t d) { return a * b / d; };
  auto up = [](int64_t a, int64_t b, int64_t d) { return (a * b + d - 1) / d; };
  const rfb::Point& origin = pb->getRect().tl;
  rfb::Rect srcBox(int32_t(down(c.srcSz.x, box.tl.x, c.dstSz.x) + origin.x),
                   int32_t(down(c.srcSz.y, box.tl.y, c.dstSz.y) + origin.y),
                   int32_t(up(c.srcSz.x, box.br.x, c.dstSz.x) + origin.x),
                   int32_t(up(c.srcSz.y, box.br.y, c.dstSz.y) + origin.y));
  rfb::OneBoxRegion srcRegion(srcBox);
  pb->regionChanged(srcRegion.get());
  if (isPassThrough()) return;
  int stride;
  uint8_t* pixels = cache_.getPixelsRW(box, &stride);
  scaler_.readRect(pixels, box, stride);
}

void drawScaled(const rfb::PixelBuffer& src, const rfb::Rect& srcRect, rfb::WritablePixelBuffer* dst,
                const rfb::Rect& dstRect, rfb::PixelOp op) {
  if (dstRect.isEmpty()) return;
  rfb::SubPixelBuffer part(src, srcRect);
  if (part.getRect().isEmpty()) return;
  ScaledPixelBuffer scaled(&part, rfb::Point(dstRect.width(), dstRect.height()), true);
  dst->copyRectFrom(scaled, scaled.getRect().tl, dstRect, op);
}

void drawNinePatch(const NinePatchInsets& in, const rfb::PixelBuffer& image,
                   rfb::WritablePixelBuffer* dst, const rfb::Rect& d, rfb::PixelOp op) {
  const rfb::Rect& s = image.getRect();
  if (s.isEmpty()) return;
  rfb::Rect si(s.tl.x + in.left, s.tl.y + in.top, s.br.x - in.right, s.br.y - in.bottom);
  rfb::Rect di(d.tl.x + in.left, d.tl.y + in.top, d.br.x - in.right, d.br.y - in.bottom);

  // Corners, unscaled.
  dst->copyRectFrom(image, s.tl, rfb::Rect(d.tl.x, d.tl.y, di.tl.x, di.tl.y), op);
  dst->copyRectFrom(image, rfb::Point(si.br.x, s.tl.y), rfb::Rect(di.br.x, d.tl.y, d.br.x, di.tl.y), op);
  dst->copyRectFrom(image, rfb::Point(s.tl.x, si.br.y), rfb::Rect(d.tl.x, di.br.y, di.tl.x, d.br.y), op);
  dst->copyRectFrom(image, si.br, rfb::Rect(di.br.x, di.br.y, d.br.x, d.br.y), op);
  // Edges, each stretched along its length, then the centre.
  drawScaled(image, rfb::Rect(si.tl.x, s.tl.y, si.br.x, si.tl.y), dst,
             rfb::Rect(di.tl.x, d.tl.y, di.br.x, di.tl.y), op);
  drawScaled(image, rfb::Rect(s.tl.x, si.tl.y, si.tl.x, si.br.y), dst,
             rfb::Rect(d.tl.x, di.tl.y, di.tl.x, di.br.y), op);
  drawScaled(image, rfb::Rect(si.br.x, si.tl.y, s.br.x, si.br.y), dst,
             rfb::Rect(di.br.x, di.tl.y, d.br.x, di.br.y), op);
  drawScaled(image, rfb::Rect(si.tl.x, si.br.y, si.br.x, s.br.y), dst,
             rfb::Rect(di.tl.x, di.br.y, di.br.x, d.br.y), op);
  drawScaled(image, si, dst, di, op);
}

}  // namespace tqutil
