/*
 * Chooses, decodes and shares PNG resources asked for by name and size. NamedImageFinder::find
 * decides through tryImage which of "<name><w>x<h>", "<name>" or "<name>@2x" to hold and settles
 * the size. NamedImageLoader implements tryImage with the resources and PngFile, and scales in
 * getImage when the held file's size differs from the settled one. loadNamedImage sizes a buffer
 * from a loader and fills it; NamedImagePixelBuffer wraps it and logs failures instead of
 * throwing. getNamedImage shares buffers through a file-level multimap, and every find reads the
 * file-level backing scale through interfaceScale.
 */
#include "tqcore/base/tqutil/NamedImage.h"

#include <cstdarg>
#include <map>
#include <string>

#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/tqutil/ScaledImageLoader.h"

namespace tqutil {

namespace {

// A function-local static, so the source exists whenever it is first used, whatever the order of
// static initialisation.
plat::LogSrc& logSrc() {
  static plat::LogSrc src("NamedImagePixelBuffer");
  return src;
}
// Calls logSrc during static initialisation, so the source is created at start-up rather than at
// the first failure.
plat::LogSrc& registeredSrc = logSrc();

int backingScale = 1;

// x / 8 rounded half away from zero.
int roundEighths(int x) { return x >= 0 ? (x + 4) / 8 : (x - 4) / 8; }

// A multimap because one name can be cached at several sizes, such as the natural one and explicit
// ones, each a separate entry under the same key.
typedef std::multimap<std::string, plat::LinkedPtr<NamedImagePixelBuffer>> NamedImageCache;
// Entries are never removed while the process runs; emptied at exit.
NamedImageCache namedImageCache;

}  // namespace

NamedImageNotFound::NamedImageNotFound(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  setTypeName("NamedImageNotFound");
}

NamedImageBadSize::NamedImageBadSize(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  setTypeName("NamedImageBadSize");
}

void setBackingScaleFactor(int factor) { backingScale = factor; }
int backingScaleFactor() { return backingScale; }
int interfaceScale() { return plat::ppmm.getInt() * backingScale; }

void NamedImageFinder::find(const char* name, rfb::Point* size) {
  const int s = interfaceScale();
  if (size->x == 0 && size->y == 0) {
    if (tryImage(name)) {
      rfb::Point is = imageSize();
      *size = rfb::Point(roundEighths(2 * is.x * s), roundEighths(2 * is.y * s));
      if (s == 4) return;
    }
    // When no @2x resource exists, tryImage changes nothing and the plain file stays held.
    if (tryImage(plat::String::format("%s@2x", name).str())) {
      rfb::Point is = imageSize();
      // An @2x file counts S/8 pixels per file pixel: 20 pixels at S 4 give 10, and at S 8 give
      // 20.
      rfb::Point natural(roundEighths(is.x * s), roundEighths(is.y * s));
      // Sizes are compared only when the plain file has already set one.
      if (!(size->x == 0 && size->y == 0) && *size != natural)
        throw NamedImageBadSize("Badly sized image '%s': @2x/@1x images differ", name);
      *size = natural;
      if (s == 8) return;
    }
    if (size->x == 0 && size->y == 0) throw NamedImageNotFound("Bad image name '%s'", name);
  }

  // Reached for explicit sizes and for natural sizes at scales other than 4 and 8. At S 6 with
  // only a 10x10 x.png, the size is 15x15 and x15x15 is absent. The plain file is held, but it is
  // narrower than 15 and there is no @2x, so haveImage still holds the plain file, which getImage
  // scales up.
  const int w = size->x, h = size->y;
  if (tryImage(plat::String::format("%s%dx%d", name, w, h).str())) {
    if (imageSize() != rfb::Point(w, h))
      throw NamedImageBadSize("Badly sized image '%s%dx%d'", name, w, h);
    return;
  }
  // A plain file at least as wide as asked is preferred, and is scaled down if needed.
  if (tryImage(name) && w <= imageSize().x) return;
  tryImage(plat::String::format("%s@2x", name).str());
  if (haveImage()) return;
  throw NamedImageNotFound("Bad image name '%s'", name);
}

NamedImageLoader::NamedImageLoader(const char* name, const rfb::Point& size, bool premultiply)
    : size_(size), premultiply_(premultiply) {
  find(name, &size_);
}

// Only the width and height decide whether the file is copied directly or read through
// ScaledImageLoader.
void NamedImageLoader::getImage(rfb::WritablePixelBuffer* pb, const rfb::Point& pos) {
  if (file_->getSize() == size_) {
    file_->getImage(pb, pos);
    return;
  }
  ScaledImageLoader scaled(file_.get(), size_);
  scaled.getImage(pb, pos);
}

// A missing or empty resource returns false and keeps the file held before. A PngException from
// the constructor is not caught and reaches find's caller. file_ is replaced only after a
// successful decode of the header.
bool NamedImageLoader::tryImage(const char* name) {
  plat::String file = plat::String::format("%s.png", name);
  plat::ResourceData resource;
  try {
    resource = plat::getResource(file.str());
  } catch (const plat::SystemException&) {
    // A file that cannot be opened or is empty: try the next candidate.
    return false;
  }
  if (!resource.data || resource.size == 0) return false;
  std::unique_ptr<PngFile> png(new PngFile(resource.data, resource.size, premultiply_, name));
  file_ = std::move(png);
  return true;
}

void loadNamedImage(rfb::ManagedPixelBuffer* pb, const char* name, const rfb::Point& size) {
  NamedImageLoader loader(name, size, true);
  // The format and size must be set before getImage, because PngFile asserts that the buffer has
  // its format.
  pb->setPf(loader.getPf());
  rfb::Point settled = loader.getSize();
  pb->setSize(settled.x, settled.y);
  loader.getImage(pb, rfb::Point(0, 0));
}

NamedImagePixelBuffer::NamedImagePixelBuffer(const char* name, const rfb::Point& size)
    : natural(size.x == 0 && size.y == 0) {
  if (!name || !*name) return;
  try {
    loadNamedImage(this, name, size);
  } catch (const NamedImageBadSize& e) {
    logSrc().error("%s", e.displayText().str());
  } catch (const plat::Exception& e) {
    logSrc().debug("%s", e.displayText().str());
  }
}

NamedImagePixelBuffer::~NamedImagePixelBuffer() {}

// An entry matches a natural request if it is marked natural, or matches any request whose width
// and height are equal. For example, an explicit 10x10 request finds a natural 10x10 buffer.
plat::LinkedPtr<NamedImagePixelBuffer> getNamedImage(const char* name, const rfb::Point& size,
                                                     bool useCache) {
  if (!useCache) return plat::LinkedPtr<NamedImagePixelBuffer>(new NamedImagePixelBuffer(name, size));
  const std::string key(name ? name : "");
  const bool wantNatural = size.x == 0 && size.y == 0;
  auto range = namedImageCache.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    NamedImagePixelBuffer* pb = it->second.get();
    if ((wantNatural && pb->isNatural()) || (pb->width() == size.x && pb->height() == size.y))
      return it->second;
  }
  plat::LinkedPtr<NamedImagePixelBuffer> fresh(new NamedImagePixelBuffer(name, size));
  // Inserting at the end of the range keeps entries with the same key in request order. Failed
  // loads are stored too, so they are not tried again.
  auto stored = namedImageCache.emplace_hint(range.second, key, fresh);
  return stored->second;
}

}  // namespace tqutil
