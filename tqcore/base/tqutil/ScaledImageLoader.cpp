/*
 * Delivers the inner image at the target size. A matching size passes straight through. Otherwise
 * the whole inner image is decoded into a temporary buffer of its own format, and the Scaler
 * averages it into the target rectangle of the caller's buffer.
 */
#include "tqcore/base/tqutil/ScaledImageLoader.h"

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/tqutil/Scaler.h"

namespace tqutil {

ScaledImageLoader::ScaledImageLoader(rfb::ImageLoader* inner, const rfb::Point& size)
    : il(inner), size_(size) {}

void ScaledImageLoader::getImage(rfb::WritablePixelBuffer* pb, const rfb::Point& pos) {
  if (il->getSize() == size_) {
    il->getImage(pb, pos);
    return;
  }
  PLAT_ASSERT(pb->getPf().equal(il->getPf()));
  rfb::Point innerSize = il->getSize();
  rfb::ManagedPixelBuffer source(il->getPf(), rfb::Rect(0, 0, innerSize.x, innerSize.y));
  il->getImage(&source, rfb::Point(0, 0));

  rfb::Rect target(pos.x, pos.y, pos.x + size_.x, pos.y + size_.y);
  int stride;
  uint8_t* pixels = pb->getPixelsRW(target, &stride);
  Scaler scaler;
  scaler.setDstFormat(pb->getPf(), pb->getColourMap());
  scaler.setDstSize(size_);
  // setSource chooses the kernel from the destination format set just above.
  scaler.setSource(&source, false);
  scaler.readRect(pixels, rfb::Rect(0, 0, size_.x, size_.y), stride);
}

const rfb::PixelFormat& ScaledImageLoader::getPf() { return il->getPf(); }

}  // namespace tqutil
