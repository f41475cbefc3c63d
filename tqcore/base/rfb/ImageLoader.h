// rfb::ImageLoader: a source of one image (a PNG file, a named image, a
// scaled image) that knows its size and pixel format and writes itself into
// a pixel buffer of that format.
#pragma once

#include "tqcore/base/rfb/PixelFormat.h"
#include "tqcore/base/rfb/Rect.h"

namespace rfb {

class WritablePixelBuffer;

class ImageLoader {
public:
  virtual ~ImageLoader() {}
  // The image's width (x) and height (y) in pixels.
  virtual Point getSize() = 0;
  // The format the image is delivered in.
  virtual const PixelFormat& getPf() = 0;
  // Writes the whole image into pb (of the format getPf gives) with its
  // top-left at pos.
  virtual void getImage(WritablePixelBuffer* pb, const Point& pos) = 0;
};

}  // namespace rfb
