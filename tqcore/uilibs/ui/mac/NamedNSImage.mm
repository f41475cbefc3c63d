#include "tqcore/uilibs/ui/mac/NamedNSImage.h"

#include <cstring>
#include <map>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/tqutil/NamedImage.h"
#include "tqcore/uilibs/ui/mac/ImageRepPixelBuffer.h"
#include "tqcore/uilibs/ui/mac/Screens.h"

namespace ui {

namespace {

// Names in strcmp order, the null name first.
struct NameLess {
  bool operator()(const plat::String& a, const plat::String& b) const {
    if (a.isNull() || b.isNull()) return a.isNull() && !b.isNull();
    return std::strcmp(a.get(), b.get()) < 0;
  }
};

typedef std::multimap<plat::String, NamedNSImagePtr, NameLess> Cache;

// Kept until exit; the NSImages go with their last holder.
Cache& cache() {
  static Cache* entries = new Cache;
  return *entries;
}

NSImage* emptyImage() {
  static NSImage* image = [[NSImage alloc] initWithSize:NSZeroSize];
  return image;
}

uint64_t sizeOf(NSImage* image) {
  if (!image) return 0;
  NSSize size = [image size];
  return packImageSize(static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height));
}

bool matches(const NamedNSImage& entry, uint64_t size) {
  if (size == 0 && entry.natural) return true;
  return sizeOf(entry.image.get()) == size;
}

NSImage* loadImage(const char* name, uint64_t size) {
  if (!name || !*name) return emptyImage();
  const int factor = getBackingScaleFactor();
  const int w = static_cast<int>(size & 0xffffffff) * factor;
  const int h = static_cast<int>(size >> 32) * factor;
  plat::LinkedPtr<tqutil::NamedImagePixelBuffer> pixels =
      tqutil::getNamedImage(name, rfb::Point(w, h), false);
  if (!pixels || pixels->getRect().isEmpty()) return nil;
  return makeNSImage(*pixels);
}

}  // namespace

NamedNSImagePtr getNamedImage(const char* name, uint64_t size) {
  plat::String key(name);
  auto range = cache().equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (matches(*it->second, size)) return it->second;

  NamedNSImagePtr holder(new NamedNSImage);
  holder->image.reset(loadImage(name, size));
  holder->natural = size == 0;
  return cache().emplace_hint(range.second, std::move(key), holder)->second;
}

uint64_t getImageSize(const NamedNSImagePtr& holder) { return holder ? sizeOf(holder->image.get()) : 0; }

}  // namespace ui
