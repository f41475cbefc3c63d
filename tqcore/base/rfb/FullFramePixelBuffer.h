// Pixel buffers over memory: rfb::FullFramePixelBuffer (caller memory, or a
// writable window on another buffer), rfb::ConfigurablePixelBuffer (whose
// format and size can change), rfb::ManagedPixelBuffer (which owns its
// memory; what images are loaded into) and rfb::SubPixelBuffer (a read-only
// window on another buffer, valid while that buffer keeps its memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tqcore/base/rfb/PixelBuffer.h"

namespace rfb {

class ImageLoader;

class FullFramePixelBuffer : public WritablePixelBuffer {
public:
  // Over data, the pixel at rect's top-left; stride in pixels, 0 meaning
  // rect's width. Nothing is owned.
  FullFramePixelBuffer(const PixelFormat& pf, const Rect& rect, const ColourMap* cm,
                       uint8_t* data, int stride = 0);
  // A writable window on other: r clipped to other, in coordinates relative
  // to r's top-left.
  FullFramePixelBuffer(WritablePixelBuffer* other, const Rect& r);

  // Fatal assertion "getPixelsRW out of bounds: %s outside %s" for an r
  // the buffer does not enclose.
  uint8_t* getPixelsRW(const Rect& r, int* stride) override;
  const uint8_t* getPixelsR(const Rect& r, int* stride) const override;

  // One pixel at 8, 16, 24 or 32 bpp (another bpp reads 0 and writes
  // nothing); p is not checked against the buffer.
  uint32_t getPixel(const Point& p) const;
  void setPixel(const Point& p, uint32_t value);

  uint8_t* getData() { return data; }
  int getStride() const { return stride; }

protected:
  FullFramePixelBuffer() : data(nullptr), stride(0) {}

  uint8_t* data;
  int stride;
};

class ConfigurablePixelBuffer : public FullFramePixelBuffer {
public:
  virtual void setPf(const PixelFormat& pf) = 0;
  // Changes the size, keeping the top-left of the rectangle.
  virtual void setSize(int w, int h) = 0;
  virtual void setColourMap(const ColourMap* cm) { colourMap = cm; }

protected:
  ConfigurablePixelBuffer() {}
};

class ManagedPixelBuffer : public ConfigurablePixelBuffer {
public:
  // Pixels for rect in format pf (contents zero).
  ManagedPixelBuffer(const PixelFormat& pf, const Rect& rect, const ColourMap* cm = nullptr);
  // The default format and no pixels; with a loader, its format and size
  // and its image at (0, 0).
  explicit ManagedPixelBuffer(ImageLoader* loader = nullptr);
  ManagedPixelBuffer(const ManagedPixelBuffer&) = delete;
  ManagedPixelBuffer& operator=(const ManagedPixelBuffer&) = delete;

  // A different format reallocates (never shrinking) and clears the pixels.
  void setPf(const PixelFormat& pf) override;
  // A different size always takes fresh cleared memory; with
  // preserveOnResize the old pixels are copied back at their place.
  void setSize(int w, int h) override;
  void setPreserveOnResize(bool preserve) { preserveOnResize = preserve; }

  // Hands over the pixel memory (from new uint8_t[]) and leaves the buffer
  // empty.
  uint8_t* releaseData();
  // Takes ownership of pixels (from new uint8_t[], capacity bytes), which
  // must hold the current rectangle (fatal assertion otherwise).
  void adoptData(uint8_t* pixels, size_t capacity);
  void adoptData(const Rect& r, uint8_t* pixels, size_t capacity);

  // Bytes allocated (0 with none).
  size_t getCapacity() const { return capacity_; }
  // Bytes the rectangle needs.
  size_t sizeBytes() const;

private:
  void allocate();

  // Owns the memory data points at, so that a constructor that throws
  // after allocating (a loader failing half-way) frees it too.
  std::unique_ptr<uint8_t[]> owned_;
  bool preserveOnResize;
  // A size_t: images up to 32767 pixels square need more than 2^31 bytes.
  size_t capacity_;
};

class SubPixelBuffer : public PixelBuffer {
public:
  // A read-only window on src: r clipped to src, in coordinates relative
  // to r's top-left.
  SubPixelBuffer(const PixelBuffer& src, const Rect& r);

  // Fatal assertion "getPixelsR out of bounds: %s outside %s".
  const uint8_t* getPixelsR(const Rect& r, int* stride) const override;

private:
  const uint8_t* data;
  int stride;
};

}  // namespace rfb
