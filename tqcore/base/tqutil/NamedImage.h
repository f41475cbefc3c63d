// Named images: user-interface code asks for an image by a short name and
// optionally a size in pixels. The PNG resource "<name>.png", its "@2x"
// twin or an exactly sized "<name><w>x<h>.png" is chosen for the interface
// scale (ppmm x the backing scale factor), decoded, scaled when no file has
// the wanted size, and handed out as a shared pixel buffer. Main thread only.
#pragma once

#include <memory>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/rfb/ImageLoader.h"
#include "tqcore/base/tqutil/PngFile.h"

namespace tqutil {

// No resource for a name; type name "NamedImageNotFound".
class NamedImageNotFound : public plat::Exception {
public:
  explicit NamedImageNotFound(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// Files of a name whose sizes disagree; type name "NamedImageBadSize".
class NamedImageBadSize : public plat::Exception {
public:
  explicit NamedImageBadSize(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// The integer backing scale factor of the first screen (1 until the
// application loop sets it at start-up).
void setBackingScaleFactor(int factor);
int backingScaleFactor();
// S = ppmm x the backing scale factor: 4 is plain resolution, 8 double.
int interfaceScale();

// The choice of file for a name and size, written once over three lookups.
class NamedImageFinder {
public:
  virtual ~NamedImageFinder() {}
  // Holds the resource "<name>.png" when it exists and is not empty; false
  // (nothing changed) otherwise. A PNG that cannot be read throws PngException.
  virtual bool tryImage(const char* name) = 0;
  // The held file's size.
  virtual rfb::Point imageSize() = 0;
  virtual bool haveImage() = 0;

  // Settles size (0x0: the natural size at the interface scale) and leaves
  // the file to use held. Throws NamedImageNotFound "Bad image name '%s'",
  // NamedImageBadSize "Badly sized image '%s': @2x/@1x images differ" or
  // "Badly sized image '%s%dx%d'", and what tryImage throws.
  // At S 4, "x" with x.png 10x10 and x@2x.png 20x20 settles 10x10 and holds x.png.
  void find(const char* name, rfb::Point* size);
};

class NamedImageLoader : public rfb::ImageLoader, public NamedImageFinder {
public:
  // Runs find; throws what it throws.
  NamedImageLoader(const char* name, const rfb::Point& size, bool premultiply);

  // The settled size.
  rfb::Point getSize() override { return size_; }
  const rfb::PixelFormat& getPf() override { return file_->getPf(); }
  // The held file, scaled to the settled size when it differs.
  void getImage(rfb::WritablePixelBuffer* pb, const rfb::Point& pos) override;

  bool tryImage(const char* name) override;
  rfb::Point imageSize() override { return file_->getSize(); }
  bool haveImage() override { return file_ != nullptr; }

private:
  rfb::Point size_;
  std::unique_ptr<PngFile> file_;
  bool premultiply_;
};

// A named image in a pixel buffer (premultiplied colours).
class NamedImagePixelBuffer : public rfb::ManagedPixelBuffer {
public:
  // Loads name at size (0x0: natural). A null or empty name, a missing name
  // or bad files leave the buffer empty (or with the rows read before a
  // decoding error); the failure is logged on "NamedImagePixelBuffer", bad
  // sizes as errors, the others at the debug level.
  NamedImagePixelBuffer(const char* name, const rfb::Point& size);
  ~NamedImagePixelBuffer() override;

  // Whether it was asked for at its natural size.
  bool isNatural() const { return natural; }

private:
  bool natural;
};

// Loads name at size into pb (format and size set from the chosen file).
// Throws what NamedImageLoader throws.
void loadNamedImage(rfb::ManagedPixelBuffer* pb, const char* name, const rfb::Point& size);

// The image name at size (0x0: natural). With useCache, one buffer per
// name and size is shared by every caller for the life of the process; a
// name that failed stays cached as the empty buffer.
plat::LinkedPtr<NamedImagePixelBuffer> getNamedImage(const char* name, const rfb::Point& size,
                                                     bool useCache);

}  // namespace tqutil
