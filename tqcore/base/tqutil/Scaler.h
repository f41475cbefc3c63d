// tqutil::Scaler: the area-averaging (box-filter) image scaler. Source and
// destination pixels tile the same axis of srcSz x dstSz integer units, so
// every output pixel is the exact area-weighted mean of the source pixels
// it covers, computed with 23-bit fixed-point reciprocals. One specialised
// routine (kernel) per pair of pixel layouts. Used by ScaledImageLoader
// (named images), ScaledPixelBuffer and the nine-slice drawing.
#pragma once

#include <cstdint>
#include <memory>

#include "tqcore/base/rfb/PixelBuffer.h"

namespace tqutil {

// Sizes of the whole source and the whole scaled image (x width, y height).
struct ScaleCoords {
  rfb::Point srcSz;
  rfb::Point dstSz;
};

// The column sums of one destination row: red, green, blue, alpha.
struct ScaleAccum {
  uint32_t c[4];
};

// What a kernel is given for one rectangle of the scaled image.
struct ScaleArgs {
  int w, h;  // the rectangle's size
  uint8_t* dst;
  int dstStride;
  const rfb::PixelFormat* dstPf;
  const rfb::ColourMap* dstCm;
  const uint8_t* src;  // the first source pixel the rectangle touches
  int srcStride;
  const rfb::PixelFormat* srcPf;
  const rfb::ColourMap* srcCm;
  int64_t srcX0, srcY0;  // that pixel's position in units
  int64_t dstX0, dstY0;  // the rectangle's top-left in units
  const ScaleCoords* coords;
  ScaleAccum* accum;  // w entries, zero
};

typedef void (*ScaleKernel)(const ScaleArgs& a);

class Scaler : public rfb::ImageGetter {
public:
  Scaler();
  ~Scaler() override;
  Scaler(const Scaler&) = delete;
  Scaler& operator=(const Scaler&) = delete;

  // The source (not owned; may be null); with takeFormat the destination
  // format and colour map become the source's.
  void setSource(const rfb::PixelBuffer* src, bool takeFormat);
  // The destination's format, colour map (not owned) and size; call
  // update() after them when a source is set.
  void setDstFormat(const rfb::PixelFormat& pf, const rfb::ColourMap* cm) {
    dstPf_ = pf;
    dstCm_ = cm;
  }
  void setDstSize(const rfb::Point& size) { coords_.dstSz = size; }
  // With a source: sizes the accumulators and chooses the kernel again.
  void update();

  // Fills dst with rectangle r of the scaled image (coordinates 0 to
  // dstSz), rows dstStride pixels apart (0: r's width). Throws
  // plat::Exception "Scaler error: %s to %s" (the two formats' texts) when
  // no kernel converts between the formats, "Scaler error: no source"
  // without a source; dst is untouched then.
  void readRect(void* dst, const rfb::Rect& r, int dstStride = 0) override;

  // The kernel for the pair of formats, or null.
  static ScaleKernel chooseKernel(const rfb::PixelFormat& src, const rfb::PixelFormat& dst);
  static bool canScale(const rfb::PixelFormat& src, const rfb::PixelFormat& dst) {
    return chooseKernel(src, dst) != nullptr;
  }

  const ScaleCoords& coords() const { return coords_; }
  const rfb::PixelFormat& dstFormat() const { return dstPf_; }

private:
  void growAccum();

  ScaleCoords coords_;
  int accumCount_;
  std::unique_ptr<ScaleAccum[]> accum_;
  const rfb::PixelBuffer* src_;
  rfb::PixelFormat dstPf_;
  const rfb::ColourMap* dstCm_;
  ScaleKernel kernel_;
};

}  // namespace tqutil
