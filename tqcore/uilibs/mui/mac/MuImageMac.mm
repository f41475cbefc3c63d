#include "tqcore/uilibs/mui/mac/MuImageMac.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/rfb/PixelBuffer.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/ImageRepPixelBuffer.h"
#include "tqcore/uilibs/ui/mac/Screens.h"

namespace mui {

MuImageMac::MuImageMac(MuContainer* parent, const char* id, const char* imageName,
                       const Size* requestedSize)
    : MuImage(parent, id),
      view_(ui::RetainPtr<NSImageView>::adopt(
          [[NSImageView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])) {
  setImage(imageName, requestedSize);
  [view_.get() setImageScaling:NSImageScaleNone];
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view_.get(), {}, {})));
}

MuImageMac::~MuImageMac() { [view_.get() setImage:nil]; }

MuImage* MuImageMac::create(MuContainer* parent, const char* id, const char* imageName,
                            const Size* requestedSize) {
  return new MuImageMac(parent, id, imageName, requestedSize);
}

bool MuImageMac::setImage(const char* name, const Size* requestedSize) {
  storeImageName(name);
  bool loaded = loader_.load(name, requestedSize, ui::getBackingScaleFactor());
  image_.reset();
  show();
  return loaded;
}

void MuImageMac::setImageBuffer(rfb::PixelBuffer* buffer, bool owned) {
  storeImageName(nullptr);
  image_.reset();
  loader_.setBuffer(buffer, owned);
  show();
}

void MuImageMac::show() {
  rfb::PixelBuffer* buffer = loader_.getBuffer();
  if (!image_ && buffer && !buffer->getRect().isEmpty())
    image_.reset(ui::makeNSImage(*buffer));
  [view_.get() setImage:image_.get()];
}

Size MuImageMac::getImageSize() const {
  if (rfb::PixelBuffer* buffer = loader_.getBuffer()) {
    int scale = ui::getBackingScaleFactor();
    if (scale < 1)
      scale = 1;
    return Size{buffer->width() / scale, buffer->height() / scale};
  }
  if (image_) {
    NSSize size = [image_.get() size];
    return Size{int32_t(size.width), int32_t(size.height)};
  }
  return Size{0, 0};
}

int MuImageMac::getPreferredWidth(int) const { return getImageSize().width; }

int MuImageMac::getPreferredHeight(int) const { return getImageSize().height; }

}  // namespace mui
