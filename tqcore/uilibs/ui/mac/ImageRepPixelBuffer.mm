#include "tqcore/uilibs/ui/mac/ImageRepPixelBuffer.h"

#import <AppKit/NSGraphics.h>

#include <cstring>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/ui/mac/Screens.h"

namespace ui {

namespace {

// A rep of w x h pixels, RGBA bytes, that allocates its own bitmap (zeroed).
NSBitmapImageRep* newRep(int w, int h) {
  NSBitmapImageRep* rep = [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:NULL
                                                                  pixelsWide:w
                                                                  pixelsHigh:h
                                                               bitsPerSample:8
                                                             samplesPerPixel:4
                                                                    hasAlpha:YES
                                                                    isPlanar:NO
                                                              colorSpaceName:NSDeviceRGBColorSpace
                                                                 bytesPerRow:w * 4
                                                                bitsPerPixel:32];
  PLAT_ASSERT(rep && [rep bitmapData]);
  std::memset([rep bitmapData], 0, static_cast<size_t>(w) * h * 4);
  return rep;
}

}  // namespace

ImageRepPixelBuffer::ImageRepPixelBuffer(const rfb::Rect& r) {
  pf = rfb::PixelFormat::rgba32();
  rect = rfb::Rect(r.tl, r.tl);
  setSize(r.width(), r.height());
}

ImageRepPixelBuffer::~ImageRepPixelBuffer() {}

void ImageRepPixelBuffer::setPf(const rfb::PixelFormat& pf_) { PLAT_ASSERT(pf.equal(pf_)); }

void ImageRepPixelBuffer::setSize(int w, int h) {
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  if (w == width() && h == height()) return;
  const rfb::Rect oldRect = rect;
  RetainPtr<NSBitmapImageRep> oldRep(std::move(rep_));
  const int oldStride = stride;

  rect = rfb::Rect(rect.tl.x, rect.tl.y, rect.tl.x + w, rect.tl.y + h);
  if (w > 0 && h > 0) {
    rep_.resetAdopting(newRep(w, h));
    data = [rep_.get() bitmapData];
  } else {
    data = nullptr;
  }
  stride = w;
  if (keepContents_ && oldRep && data) writeRect(oldRect, [oldRep.get() bitmapData], oldStride);
}

NSImage* ImageRepPixelBuffer::makeNSImage(NSSize size) const {
  if (size.width == 0 && size.height == 0) {
    const int factor = getBackingScaleFactor();
    if (factor != 0) size = NSMakeSize(width() / factor, height() / factor);
  }
  NSImage* image = [[[NSImage alloc] initWithSize:size] autorelease];
  if (rep_) [image addRepresentation:rep_.get()];
  return image;
}

NSImage* makeNSImage(const rfb::PixelBuffer& src, NSSize size) {
  ImageRepPixelBuffer buffer(src.getRect());
  buffer.copyRectFrom(src, src.getRect().tl, buffer.getRect(), rfb::pixelCopy);
  return buffer.makeNSImage(size);
}

}  // namespace ui
