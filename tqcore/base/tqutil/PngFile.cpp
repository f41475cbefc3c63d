#include "tqcore/base/tqutil/PngFile.h"

#include <cstdarg>
#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"

namespace tqutil {

namespace {
// Larger images would not fit the 16-bit coordinates of pixel buffers
// (whose allocation would fail an assertion).
const png_uint_32 MaxDimension = 32767;
}  // namespace

PngException::PngException(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  setTypeName("PngException");
}

// Every libpng call of the header: an error anywhere longjmps back to the
// recovery point set here.
PngFile::Result PngFile::readHeader() {
  if (setjmp(recovery_)) return LibpngError;
  png_structp pp = png_create_read_struct("1.6.37", this, onError, nullptr);
  PLAT_ASSERT(pp);
  png_infop ip = png_create_info_struct(pp);
  PLAT_ASSERT(ip);
  png_ = pp;
  info_ = ip;
  png_set_user_limits(png_, MaxDimension, MaxDimension);
  png_set_read_fn(png_, this, readData);
  png_read_info(png_, info_);
  png_set_bgr(png_);
  png_set_expand(png_);
  png_set_strip_16(png_);
  png_set_gray_to_rgb(png_);
  png_set_filler(png_, 0, PNG_FILLER_AFTER);
  png_read_update_info(png_, info_);
  width_ = int(png_get_image_width(png_, info_));
  height_ = int(png_get_image_height(png_, info_));
  colourType_ = png_get_color_type(png_, info_);
  return colourType_ == PNG_COLOR_TYPE_RGB || colourType_ == PNG_COLOR_TYPE_RGB_ALPHA
             ? Ok : UnsupportedType;
}

// Rows go straight into pb's memory in the file's format, so the only
// pass over the pixels afterwards is the premultiplication of images with
// alpha. A libpng error while reading the rows is thrown here, after the
// frame that called libpng has returned; the rows read before it stay in
// pb.
void PngFile::getImage(rfb::WritablePixelBuffer* pb, const rfb::Point& pos) {
  const rfb::PixelFormat& pf = *pf_;
  PLAT_ASSERT(pb->getPf().equal(pf));
  if (rowsRead_) throw PngException("Image already read: %s", name_.str());
  rowsRead_ = true;
  int stride;
  uint8_t* pixels = pb->getPixelsRW(
      rfb::Rect(pos.x, pos.y, pos.x + width_, pos.y + height_), &stride);
  if (readRows(pixels, size_t(stride) * (pf_->bpp / 8)) != Ok)
    throw PngException("%s: %s", errorText_.str(), name_.str());
  if (premultiply_ && pf_->alphaMax != 0) {
    rfb::Rect r(pos.x, pos.y, pos.x + width_, pos.y + height_);
    pb->copyRectFrom(*pb, pos, r, rfb::pixelPremultiply);
  }
}

// Every libpng call of the rows, with their own recovery point.
PngFile::Result PngFile::readRows(uint8_t* first, size_t rowBytes) {
  uint8_t* volatile row = first;
  if (setjmp(recovery_)) return LibpngError;
  for (int y = 0; y < height_; y++) {
    png_read_row(png_, row, nullptr);
    row = row + rowBytes;
  }
  return Ok;
}

PngFile::PngFile(const void* data, uint64_t length, bool premultiply, const char* name)
    : data_(static_cast<const uint8_t*>(data)), length_(data ? length : 0), offset_(0),
      pf_(&rgbFormat()), width_(0), height_(0), colourType_(-1),
      name_(name ? name : "<unknown>"), premultiply_(premultiply), rowsRead_(false),
      png_(nullptr), info_(nullptr) {
  Result result = readHeader();
  if (result == Ok) {
    pf_ = colourType_ == PNG_COLOR_TYPE_RGB_ALPHA ? &rgbaFormat() : &rgbFormat();
    return;
  }
  // The destructor does not run for a constructor that throws.
  destroyStructs();
  if (result == UnsupportedType)
    throw PngException("PNG color type %d not supported: %s", colourType_, name_.str());
  throw PngException("%s: %s", errorText_.str(), name_.str());
}

PngFile::~PngFile() { destroyStructs(); }

void PngFile::destroyStructs() {
  if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  png_ = nullptr;
  info_ = nullptr;
}

const rfb::PixelFormat& PngFile::rgbFormat() {
  static const rfb::PixelFormat pf(32, 24, false, true, 255, 255, 255, 16, 8, 0);
  return pf;
}

const rfb::PixelFormat& PngFile::rgbaFormat() {
  static const rfb::PixelFormat pf(32, 32, false, true, 255, 255, 255, 16, 8, 0, 24, 255);
  return pf;
}

void PngFile::readData(png_structp png, png_bytep out, png_size_t n) {
  PngFile* self = static_cast<PngFile*>(png_get_io_ptr(png));
  if (n > self->length_ - self->offset_) png_error(png, "Bad PNG data");
  if (n == 0) return;
  memcpy(out, self->data_ + self->offset_, n);
  self->offset_ += n;
}

void PngFile::onError(png_structp png, png_const_charp message) {
  PngFile* self = static_cast<PngFile*>(png_get_error_ptr(png));
  const char* text = message ? message : "";
  if (!self->errorText_.str() || strcmp(self->errorText_.str(), text) != 0)
    self->errorText_ = plat::String(text);
  longjmp(self->recovery_, 1);
}

}  // namespace tqutil
