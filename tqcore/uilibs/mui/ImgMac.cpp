#include "tqcore/uilibs/mui/ImgMac.h"

#include <algorithm>

namespace mui {

bool ImgMac::load(const char* name, const Size* size, int backingScale) {
  rfb::Point wanted;
  // A negative side counts as 0, as does a size not given (the image's own).
  if (size) {
    wanted = rfb::Point(std::max(0, size->width) * backingScale,
                        std::max(0, size->height) * backingScale);
  }
  named = tqutil::getNamedImage(name, wanted, true);
  ownedBuffer.reset();
  current = named.get();
  const rfb::Rect& rect = current->getRect();
  return !(rect.tl == rect.br);
}

void ImgMac::setBuffer(rfb::PixelBuffer* buffer, bool owned) {
  // A buffer handed in again keeps its ownership as now asked for.
  if (ownedBuffer.get() == buffer) ownedBuffer.release();
  ownedBuffer.reset(owned ? buffer : nullptr);
  named.reset();
  current = buffer;
}

}  // namespace mui
