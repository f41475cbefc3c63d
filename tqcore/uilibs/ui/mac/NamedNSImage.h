// Named images as NSImages: the PNG resources of tqutil's named images at a
// size in points, read at the screen's backing scale (the "@2x" files on a
// Retina display) and kept in a process-wide cache for the rest of the run,
// so that every caller of a name and size shares one NSImage.
// Objective-C++; main thread.
//   ui::NamedNSImagePtr dot = ui::getNamedImage("dot", ui::packImageSize(16, 16));
//   [button setImage:dot->image.get()];
#pragma once

#import <AppKit/NSImage.h>

#include <cstdint>

#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace ui {

// One cached image: the NSImage (nil when the name has no usable file) and
// whether it was asked for without a size.
struct NamedNSImage {
  RetainPtr<NSImage> image;
  bool natural = false;
};
typedef plat::LinkedPtr<NamedNSImage> NamedNSImagePtr;

// A size as one integer: width in the low 32 bits, height in the high 32.
inline uint64_t packImageSize(uint32_t width, uint32_t height) {
  return static_cast<uint64_t>(height) << 32 | width;
}

// The image name at size points (packed; 0: its natural size). A null or
// empty name gives an empty image of no size.
NamedNSImagePtr getNamedImage(const char* name, uint64_t size);

// The point size of the holder's image (its size truncated), packed; 0 for
// no image.
uint64_t getImageSize(const NamedNSImagePtr& holder);

}  // namespace ui
