// ui::ImageRepPixelBuffer: a pixel buffer whose pixels are the bitmap of an
// NSBitmapImageRep (bytes red, green, blue, alpha; colours premultiplied,
// as in every pixel buffer with alpha), so that any pixel buffer copied
// into it can be shown as an NSImage without a further conversion. Used by
// the named images and the image back-ends. Objective-C++; main thread.
//   ui::ImageRepPixelBuffer pb(rfb::Rect(0, 0, 16, 16));
//   pb.fillRect(pb.getRect(), pixel);
//   NSImage* image = pb.makeNSImage();  // 16 x 16 points at scale 1
#pragma once

#import <AppKit/NSBitmapImageRep.h>
#import <AppKit/NSImage.h>

#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace ui {

class ImageRepPixelBuffer : public rfb::ConfigurablePixelBuffer {
public:
  // A buffer of rect's size at rect's top-left (contents zero).
  explicit ImageRepPixelBuffer(const rfb::Rect& rect);
  ~ImageRepPixelBuffer() override;
  ImageRepPixelBuffer(const ImageRepPixelBuffer&) = delete;
  ImageRepPixelBuffer& operator=(const ImageRepPixelBuffer&) = delete;

  // The format is fixed to rfb::PixelFormat::rgba32: any other is the
  // fatal assertion "pf.equal(pf_)".
  void setPf(const rfb::PixelFormat& pf_) override;
  // A new size gets a new rep (contents zero, or the old pixels at their
  // place with keep-contents-on-resize); the same size changes nothing.
  void setSize(int w, int h) override;
  void setKeepContentsOnResize(bool keep) { keepContents_ = keep; }

  // The current rep (nil while the buffer is empty).
  NSBitmapImageRep* rep() const { return rep_.get(); }
  // A new autoreleased NSImage holding the rep, of size points; for
  // NSZeroSize the pixel size divided by the backing scale factor.
  NSImage* makeNSImage(NSSize size = NSZeroSize) const;

private:
  RetainPtr<NSBitmapImageRep> rep_;
  bool keepContents_ = false;
};

// An autoreleased NSImage of src's pixels (converted to the rep's format),
// sized as by ImageRepPixelBuffer::makeNSImage.
NSImage* makeNSImage(const rfb::PixelBuffer& src, NSSize size = NSZeroSize);

}  // namespace ui
