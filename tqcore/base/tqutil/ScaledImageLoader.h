// tqutil::ScaledImageLoader: delivers another loader's image at a target
// size through the scaler, in the inner loader's format. Named images use
// it when no file has the wanted size.
#pragma once

#include "tqcore/base/rfb/ImageLoader.h"

namespace tqutil {

class ScaledImageLoader : public rfb::ImageLoader {
public:
  // inner is not owned; size is the target width (x) and height (y).
  ScaledImageLoader(rfb::ImageLoader* inner, const rfb::Point& size);

  rfb::Point getSize() override { return size_; }
  const rfb::PixelFormat& getPf() override;
  // The inner image as it is when it already has the target size, else
  // decoded into a temporary buffer and scaled into pb at pos. pb must have
  // the inner loader's format (a fatal assertion otherwise). Throws what the
  // inner loader and the scaler throw.
  void getImage(rfb::WritablePixelBuffer* pb, const rfb::Point& pos) override;

private:
  rfb::ImageLoader* il;
  rfb::Point size_;
};

}  // namespace tqutil
