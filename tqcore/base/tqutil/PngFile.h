// tqutil::PngFile: one PNG image held in memory (a resource's bytes)
// decoded by libpng into 32-bit pixels, blue in the lowest byte: B, G, R, 0
// for images without alpha, B, G, R, A for images with it. The decoder
// under the named images and the scaler.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rfb/ImageLoader.h"

namespace tqutil {

// A PNG that cannot be read; type name "PngException".
class PngException : public plat::Exception {
public:
  explicit PngException(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

class PngFile : public rfb::ImageLoader {
public:
  // Reads the header of the PNG in data (not copied: it must outlive the
  // object). name (default "<unknown>") ends every error message. Throws
  // PngException "<libpng's message>: <name>" ("Bad PNG data: <name>" for
  // data cut short), or "PNG color type %d not supported: %s". Images wider
  // or taller than 32767 pixels are refused the same way.
  PngFile(const void* data, uint64_t length, bool premultiply, const char* name = nullptr);
  ~PngFile() override;
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;

  rfb::Point getSize() override { return rfb::Point(width_, height_); }
  // Depth 24 (no alpha) or 32 (alpha in the top byte), 32 bpp little-endian.
  const rfb::PixelFormat& getPf() override { return *pf_; }
  // Decodes every row into pb at pos (pb must have getPf(), a fatal
  // assertion otherwise); with premultiply, colours are then multiplied
  // by alpha. Once per object. Throws PngException "%s: %s" for a libpng
  // error while reading rows; rows read before it stay in pb.
  void getImage(rfb::WritablePixelBuffer* pb, const rfb::Point& pos) override;

  static const rfb::PixelFormat& rgbFormat();
  static const rfb::PixelFormat& rgbaFormat();

private:
  enum Result { Ok, LibpngError, UnsupportedType };

  // The frames that call libpng: they hold no C++ objects, so that a
  // longjmp out of libpng skips no destructor; they report by result and
  // the caller throws.
  Result readHeader();
  Result readRows(uint8_t* first, size_t rowBytes);
  void destroyStructs();

  static void readData(png_structp png, png_bytep out, png_size_t n);
  [[noreturn]] static void onError(png_structp png, png_const_charp message);

  const uint8_t* data_;
  uint64_t length_;
  // 64-bit and compared unsigned, so no length can make it wrap.
  uint64_t offset_;
  const rfb::PixelFormat* pf_;
  int width_, height_;
  int colourType_;
  jmp_buf recovery_;
  plat::String errorText_;
  plat::String name_;
  bool premultiply_;
  bool rowsRead_;
  png_structp png_;
  png_infop info_;
};

}  // namespace tqutil
