// mui::MuImage: shows a named image (tqutil/NamedImage.h) or a pixel
// buffer. The name lives here; loading and drawing belong to the back-end,
// which sets the image from its constructor.
#pragma once

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuElement.h"

namespace rfb {
class PixelBuffer;
}

namespace mui {

class MuImage : public MuElement {
public:
  // No name, no image.
  MuImage(MuContainer* parent, const char* id);

  // The generic create function ("muImageFactory"); adds the image to
  // parent. requestedSize null: the image's own size.
  static MuImage* create(MuContainer* parent, const char* id, const char* imageName,
                         const Size* requestedSize);

  // Stores the name, loads it at requestedSize (null: its own size) and
  // shows it; false when nothing could be loaded.
  virtual bool setImage(const char* name, const Size* requestedSize) = 0;
  // Forgets the name and shows buffer; an owned buffer is deleted by the
  // back-end when it is replaced or the image goes.
  virtual void setImageBuffer(rfb::PixelBuffer* buffer, bool owned) = 0;
  // The size of the image shown, 0 x 0 without one.
  virtual Size getImageSize() const = 0;

  // "image".
  const char* getTypeName() const override;
  // The base lines, then "element Image", "value %s" with the name (line
  // breaks escaped) or "<unknown>", and "imSize w,h" with the element's size.
  plat::String getStateText() const override;

  // The name shown, or null.
  const char* getImageName() const { return imageName.get(); }

protected:
  // Replaces the name with a copy of name (null allowed); false when it was
  // already equal.
  bool storeImageName(const char* name);

private:
  plat::String imageName;
};

}  // namespace mui
