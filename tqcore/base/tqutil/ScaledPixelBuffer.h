// tqutil::ScaledPixelBuffer: a read-only pixel buffer that shows a source
// buffer at another size (and possibly another format), keeping a scaled
// copy that regionChanged brings up to date; with the same size and format
// it reads straight through to the source. tqutil::drawScaled and
// tqutil::drawNinePatch draw through it (stretchable button backgrounds).
#pragma once

#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/tqutil/Scaler.h"

namespace tqutil {

class ScaledPixelBuffer : public rfb::PixelBuffer {
public:
  // Shows src (not owned; may be null) at size, in src's format; with
  // refreshNow the whole image is scaled at once.
  ScaledPixelBuffer(rfb::PixelBuffer* src, const rfb::Point& size, bool refreshNow);
  ~ScaledPixelBuffer() override;

  // A new source (not owned); with takeFormat its format and colour map
  // become this buffer's. Without scaled pixels yet, the size becomes the
  // source's.
  void setSource(rfb::PixelBuffer* src, bool takeFormat);
  void setFormat(const rfb::PixelFormat& pf, const rfb::ColourMap* cm);
  void setSize(const rfb::Point& size);

  // Updates the source's matching area first (regionChanged of the source),
  // then rescales the bounding box of region into the copy.
  void regionChanged(const rfb::Region* region) override;
  // The copy's pixels, or the source's in pass-through. A fatal assertion
  // without a source.
  const uint8_t* getPixelsR(const rfb::Rect& r, int* stride) const override;

  // Whether reads go straight to the source (same size and format).
  bool isPassThrough() const;

private:
  void applyCacheRule();

  rfb::PixelBuffer* pb;
  rfb::ManagedPixelBuffer cache_;
  Scaler scaler_;
};

// The nine-slice insets: the corners keep their size, the edges stretch
// one way and the centre both.
struct NinePatchInsets {
  int left, top, right, bottom;
};

// Draws srcRect of src scaled into dstRect of dst, combined through op.
void drawScaled(const rfb::PixelBuffer& src, const rfb::Rect& srcRect, rfb::WritablePixelBuffer* dst,
                const rfb::Rect& dstRect, rfb::PixelOp op);
// Draws image into dstRect of dst: corners copied as they are, edges and
// centre scaled. Nothing for an empty image.
void drawNinePatch(const NinePatchInsets& insets, const rfb::PixelBuffer& image,
                   rfb::WritablePixelBuffer* dst, const rfb::Rect& dstRect, rfb::PixelOp op);

}  // namespace tqutil
