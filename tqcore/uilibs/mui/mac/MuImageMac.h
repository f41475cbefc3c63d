// mui::MuImageMac: the Cocoa back-end of an image element, an unscaled
// NSImageView showing a named image or a pixel buffer. Objective-C++ only;
// main thread.
#pragma once

#import <AppKit/NSImage.h>
#import <AppKit/NSImageView.h>

#include "tqcore/uilibs/mui/ImgMac.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace mui {

class MuImageMac : public MuImage {
public:
  // Loads imageName at requestedSize (null: its own size).
  MuImageMac(MuContainer* parent, const char* id, const char* imageName,
             const Size* requestedSize);
  ~MuImageMac() override;

  // The creator of muImageFactory.
  static MuImage* create(MuContainer* parent, const char* id, const char* imageName,
                         const Size* requestedSize);

  // Stores the name (setting the same one again reloads it), loads it at the
  // backing scale and shows it; false when nothing could be loaded.
  bool setImage(const char* name, const Size* requestedSize) override;
  // Forgets the name and shows buffer.
  void setImageBuffer(rfb::PixelBuffer* buffer, bool owned) override;
  // The buffer's size divided by the backing scale; else the NSImage's
  // size; else 0 x 0.
  Size getImageSize() const override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  NSImageView* imageView() const { return view_.get(); }

private:
  // Makes the NSImage from the current buffer when there is none and shows it.
  void show();

  ui::RetainPtr<NSImageView> view_;
  ImgMac loader_;
  ui::RetainPtr<NSImage> image_;
};

}  // namespace mui
