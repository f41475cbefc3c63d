// mui::ImgMac: the image holder with which back-ends load the pictures of
// image elements and buttons. This port keeps only the pixel-buffer
// branch: a named image comes from the shared cache of the named-image
// layer (tqutil::getNamedImage) at the requested size times the backing
// scale, or a buffer is handed in.
#pragma once

#include <memory>

#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/base/tqutil/NamedImage.h"
#include "tqcore/uilibs/mui/Geometry.h"

namespace rfb {
class PixelBuffer;
}

namespace mui {

class ImgMac {
public:
  ImgMac() = default;
  ImgMac(const ImgMac&) = delete;
  ImgMac& operator=(const ImgMac&) = delete;

  // Loads name at size (null: its own size) times backingScale and makes it
  // current, dropping a buffer handed in; false when the image is empty
  // (a missing or unreadable image).
  bool load(const char* name, const Size* size, int backingScale);
  // Makes buffer current (null allowed); owned: deleted when replaced or
  // with the holder.
  void setBuffer(rfb::PixelBuffer* buffer, bool owned);

  // The current buffer, or null.
  rfb::PixelBuffer* getBuffer() const { return current; }

private:
  rfb::PixelBuffer* current = nullptr;
  std::unique_ptr<rfb::PixelBuffer> ownedBuffer;
  plat::LinkedPtr<tqutil::NamedImagePixelBuffer> named;
};

}  // namespace mui
