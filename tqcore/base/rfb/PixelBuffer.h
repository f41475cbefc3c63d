// The pixel buffer interfaces: rfb::ImageGetter (something a rectangle of
// pixels can be read from), rfb::PixelBuffer (a rectangle of pixels in one
// format, read-only) and rfb::WritablePixelBuffer (with drawing, copies and
// conversion between formats). The buffers over memory are in
// FullFramePixelBuffer.h. Coordinates are the buffer's own: pixels exist
// for exactly the points of getRect().
#pragma once

#include <cstdint>

#include "tqcore/base/rfb/ColourMap.h"
#include "tqcore/base/rfb/PixelFormat.h"
#include "tqcore/base/rfb/PixelOps.h"
#include "tqcore/base/rfb/Rect.h"

namespace rfb {

class ImageGetter {
public:
  virtual ~ImageGetter() {}
  // Copies rectangle r into dst, rows dstStride pixels apart (0: r's width).
  virtual void readRect(void* dst, const Rect& r, int dstStride = 0) = 0;
};

class PixelBuffer : public ImageGetter {
public:
  ~PixelBuffer() override {}

  // Row by row from getPixelsR.
  void readRect(void* dst, const Rect& r, int dstStride = 0) override;
  // The colour map of a colour-map format (not owned; may be null).
  virtual const ColourMap* getColourMap() const { return colourMap; }
  // The pixel at r's top-left, read-only, and the stride in pixels (set
  // first when asked for). An empty r gives null; r must lie inside the
  // buffer (a fatal assertion otherwise).
  virtual const uint8_t* getPixelsR(const Rect& r, int* stride) const = 0;
  // The pixels of region were changed; buffers that keep derived images
  // bring them up to date. Nothing here.
  virtual void regionChanged(const Region* region) { (void)region; }

  const PixelFormat& getPf() const { return pf; }
  const Rect& getRect() const { return rect; }
  int width() const { return rect.width(); }
  int height() const { return rect.height(); }

  // regionChanged of the one-box region of r (clamped to 16-bit coordinates).
  void rectChanged(const Rect& r);
  // c's red, green and blue (no alpha) in this buffer's format and colour map.
  uint32_t pixelFromRGB(const Colour& c) const;

protected:
  PixelBuffer() : colourMap(nullptr) {}
  PixelBuffer(const PixelFormat& pf_, const Rect& rect_, const ColourMap* cm)
      : pf(pf_), rect(rect_), colourMap(cm) {}

  PixelFormat pf;
  Rect rect;
  const ColourMap* colourMap;
};

class WritablePixelBuffer : public PixelBuffer {
public:
  // Like getPixelsR, writable.
  virtual uint8_t* getPixelsRW(const Rect& r, int* stride) = 0;

  // Every drawing operation clips its rectangle to the buffer first and
  // does nothing when nothing is left. Pixel values are written with their
  // low bpp bits; 24-bit pixels least significant byte first.

  void fillRect(const Rect& r, uint32_t pix);
  // Copies pixels of this format; pixels hold the unclipped rectangle, rows
  // srcStride pixels apart (0: r's width).
  void writeRect(const Rect& r, const void* pixels, int srcStride = 0);
  // A frame thickness pixels wide inside r.
  void outlineRect(const Rect& r, uint32_t pix, int thickness);
  // Bresenham from a up to one step before b; off-buffer pixels skipped.
  void drawLine(const Point& a, const Point& b, uint32_t pix);
  // The outline of r with quarter circles of radius (limited to half the
  // width and height) at the corners.
  void drawRoundedRect(const Rect& r, int radius, uint32_t pix);
  // Writes the pixels whose mask bit is set. The mask has one bit a pixel,
  // most significant first, from bit firstBit of each row; rows are
  // (width + 7) / 8 bytes unless maskStride is given. pixels and mask hold
  // the unclipped rectangle.
  void maskRect(const Rect& r, const void* pixels, const void* mask, int srcStride = 0,
                int maskStride = 0, int firstBit = 0);
  // The same with one pixel value.
  void maskRect(const Rect& r, uint32_t pix, const void* mask, int maskStride = 0,
                int firstBit = 0);
  // Every pixel XORed with value.
  void xorRect(const Rect& r, uint32_t value);
  // Moves the pixels of dest - delta to dest, inside this buffer
  // (overlapping areas are copied correctly).
  void copyRect(const Rect& dest, const Point& delta);
  // copyRect of every box of the destination region, in an order that lets
  // overlapping boxes copy correctly.
  void copyRegion(const Region* dest, const Point& delta);
  // For each box of region: the pixels of src at (point + offset), in chunks
  // of at most chunk.x by chunk.y pixels. src must have this format.
  void copyRegionFrom(const PixelBuffer& src, const Point& offset, const Region* region,
                      const Point& chunk);

  // Copies src's pixels starting at srcPos into dstRect, each combined with
  // the destination pixel through op. dstRect is clipped to this buffer and
  // to what src holds. Equal formats with pixelCopy copy bytes unchanged;
  // pixelOver from a format without alpha is a copy.
  void copyRectFrom(const PixelBuffer& src, const Point& srcPos, const Rect& dstRect, PixelOp op);
  // A vertical gradient from top (first row of r) to bottom (last row);
  // rows count from the unclipped r.
  void fillGradient(const Rect& r, const Colour& top, const Colour& bottom);
  // Paints premultiplied colour c through an 8-bit coverage mask of r's
  // size, rows maskStride bytes apart (0: r's width).
  void blendMask(const Rect& r, const uint8_t* mask, int maskStride, const Colour& c);

protected:
  WritablePixelBuffer() {}
  WritablePixelBuffer(const PixelFormat& pf_, const Rect& rect_, const ColourMap* cm)
      : PixelBuffer(pf_, rect_, cm) {}
};

// Writes the w x h destination block turned from the source: orientation 0
// as is, 1 a quarter turn clockwise (destination (x, y) = source (y, w-1-x),
// the source h wide), 2 a half turn, 3 a quarter turn counter-clockwise
// (destination (x, y) = source (h-1-y, x)). bytesPerPixel 1 to 4; strides in
// pixels, 0 meaning the row length.
void copyPixelsOriented(const void* src, void* dst, int w, int h, int bytesPerPixel,
                        int srcStride, int dstStride, int orientation);

}  // namespace rfb
