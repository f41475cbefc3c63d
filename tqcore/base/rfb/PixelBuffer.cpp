/*
 * Implements the buffers over memory and PixelBuffer's shared helpers: FullFramePixelBuffer over
 * given memory or a clipped window into another writable buffer, ManagedPixelBuffer that owns and
 * resizes its block, and the read-only SubPixelBuffer window. Every pixel address comes from
 * getPixelsR or getPixelsRW, which offset data by the rectangle's top-left relative to rect, using
 * stride and bpp / 8, and assert that the rectangle lies inside. ManagedPixelBuffer keeps data,
 * stride, rect and capacity_ consistent through allocate, which setPf and setSize reach after
 * changing the format or size.
 */
#include "tqcore/base/rfb/FullFramePixelBuffer.h"

#include <cstring>
#include <memory>
#include <utility>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rfb/ImageLoader.h"
#include "tqcore/base/rfb/PixelAccess.h"

namespace rfb {

// An empty r makes getPixelsR return null, so nothing is written; otherwise rows are copied one by
// one because source and destination strides may differ.
void PixelBuffer::readRect(void* dst, const Rect& r, int dstStride) {
  int srcStride;
  const uint8_t* src = getPixelsR(r, &srcStride);
  if (!src) return;
  // Strides are in pixels, so each advance multiplies by the pixel size in bytes.
  int bytes = pf.bpp / 8;
  if (dstStride == 0) dstStride = r.width();
  size_t rowBytes = size_t(r.width()) * bytes;
  uint8_t* out = static_cast<uint8_t*>(dst);
  for (int y = 0; y < r.height(); y++) {
    memcpy(out, src, rowBytes);
    out += size_t(dstStride) * bytes;
    src += size_t(srcStride) * bytes;
  }
}

void PixelBuffer::rectChanged(const Rect& r) {
  OneBoxRegion region(r);
  regionChanged(region.get());
}

uint32_t PixelBuffer::pixelFromRGB(const Colour& c) const {
  return pf.encodeRGB(c.r, c.g, c.b, getColourMap());
}

// A stride of 0 means rows are packed, one rect width apart.
FullFramePixelBuffer::FullFramePixelBuffer(const PixelFormat& pf_, const Rect& rect_,
                                           const ColourMap* cm, uint8_t* data_, int stride_)
    : WritablePixelBuffer(pf_, rect_, cm), data(data_), stride(stride_ ? stride_ : rect_.width()) {}

// The window's coordinates start at r's top-left, so r = (-1,1)-(2,3) over a 4x3 buffer clips to
// (0,1)-(2,3) and becomes (1,0)-(3,2); data points at other's pixel (0,1), shared, not copied.
FullFramePixelBuffer::FullFramePixelBuffer(WritablePixelBuffer* other, const Rect& r)
    : WritablePixelBuffer(other->getPf(), Rect(), other->getColourMap()), data(nullptr), stride(0) {
  Rect clipped = r.intersect(other->getRect());
  rect = clipped.translate(r.tl.negate());
  data = other->getPixelsRW(clipped, &stride);
}

uint8_t* FullFramePixelBuffer::getPixelsRW(const Rect& r, int* stride_) {
  // The stride is reported before the empty check, so callers get it even when the answer is null.
  if (stride_) *stride_ = stride;
  if (r.isEmpty()) return nullptr;
  PLAT_ASSERT_MSG(rect.encloses(r), "getPixelsRW out of bounds: %s outside %s", r.str().str(),
                  rect.str().str());
  // With rect at (1,0), r at (2,1), stride 4 and 1 byte a pixel, the offset is 1 + 1 * 4 = 5
  // bytes.
  return data + ((size_t(r.tl.x - rect.tl.x) + size_t(r.tl.y - rect.tl.y) * stride) * (pf.bpp / 8));
}

const uint8_t* FullFramePixelBuffer::getPixelsR(const Rect& r, int* stride_) const {
  return const_cast<FullFramePixelBuffer*>(this)->getPixelsRW(r, stride_);
}

uint32_t FullFramePixelBuffer::getPixel(const Point& p) const {
  const uint8_t* at = data + (size_t(p.x - rect.tl.x) + size_t(p.y - rect.tl.y) * stride) * (pf.bpp / 8);
  // A bpp that is not a multiple of 8 passes size 0, so getPixel gives 0 and setPixel writes
  // nothing; no bounds check is made here.
  return loadPixel(at, pf.bpp % 8 ? 0 : pf.bpp / 8);
}

void FullFramePixelBuffer::setPixel(const Point& p, uint32_t value) {
  uint8_t* at = data + (size_t(p.x - rect.tl.x) + size_t(p.y - rect.tl.y) * stride) * (pf.bpp / 8);
  storePixel(at, pf.bpp % 8 ? 0 : pf.bpp / 8, value);
}

ManagedPixelBuffer::ManagedPixelBuffer(const PixelFormat& pf_, const Rect& rect_, const ColourMap* cm)
    : preserveOnResize(false), capacity_(0) {
  pf = pf_;
  rect = rect_;
  colourMap = cm;
  allocate();
  // The whole capacity is zeroed, not just the used size.
  if (data) memset(data, 0, capacity_);
}

ManagedPixelBuffer::ManagedPixelBuffer(ImageLoader* loader) : preserveOnResize(false), capacity_(0) {
  if (!loader) return;
  // The format is set before the size so the block is sized for the loader's pixels before
  // getImage writes them.
  setPf(loader->getPf());
  Point size = loader->getSize();
  setSize(size.x, size.y);
  loader->getImage(this, Point(0, 0));
}

size_t ManagedPixelBuffer::sizeBytes() const {
  if (rect.isEmpty()) return 0;
  return size_t(rect.height()) * size_t(rect.width()) * (pf.bpp / 8);
}

void ManagedPixelBuffer::allocate() {
  // Owned blocks are always packed, so stride follows the width.
  stride = rect.width();
  size_t size = sizeBytes();
  if (size == 0) {
    owned_.reset();
    data = nullptr;
    capacity_ = 0;
    return;
  }
  // A block that is already big enough is kept as is, so capacity_ can exceed sizeBytes, as after
  // a change to a smaller bpp.
  if (size <= capacity_) return;
  // The rectangle must survive conversion to RgnRect unchanged; a 40000-pixel width fails this
  // fatally.
  PLAT_ASSERT(Rect(RgnRect(rect)) == rect);
  owned_.reset(new uint8_t[size]);
  data = owned_.get();
  capacity_ = size;
}

void ManagedPixelBuffer::setPf(const PixelFormat& newPf) {
  if (newPf.equal(pf)) return;
  pf = newPf;
  allocate();
  // A new format makes old pixel values meaningless, so the block is cleared.
  if (data) memset(data, 0, capacity_);
}

void ManagedPixelBuffer::setSize(int w, int h) {
  if (w == rect.width() && h == rect.height()) return;
  Rect oldRect = rect;
  // The old block is moved out and capacity_ set to 0 so allocate always takes a fresh block,
  // leaving the old pixels readable for the copy below.
  std::unique_ptr<uint8_t[]> oldData = std::move(owned_);
  data = nullptr;
  capacity_ = 0;
  rect.br = Point(rect.tl.x + w, rect.tl.y + h);
  allocate();
  if (data) memset(data, 0, capacity_);
  // writeRect clips oldRect to the new size and reads the old rows oldRect's width apart, which
  // was the old packed stride; so the top-left part survives and the rest stays zero.
  if (preserveOnResize && oldData) writeRect(oldRect, oldData.get(), 0);
}

uint8_t* ManagedPixelBuffer::releaseData() {
  // The caller now owns the block; the buffer is left empty at its old top-left.
  uint8_t* p = owned_.release();
  data = nullptr;
  rect.br = rect.tl;
  stride = 0;
  capacity_ = 0;
  return p;
}

void ManagedPixelBuffer::adoptData(uint8_t* pixels, size_t capacity) {
  // Re-adopting the block already owned must not reset, which would delete it.
  if (pixels != owned_.get()) owned_.reset(pixels);
  data = pixels;
  capacity_ = capacity;
  stride = rect.width();
  PLAT_ASSERT(capacity_ >= sizeBytes());
}

void ManagedPixelBuffer::adoptData(const Rect& r, uint8_t* pixels, size_t capacity) {
  // The rectangle is set first so the checks in adoptData measure the new size.
  rect = r;
  adoptData(pixels, capacity);
}

SubPixelBuffer::SubPixelBuffer(const PixelBuffer& src, const Rect& r)
    : PixelBuffer(src.getPf(), Rect(), src.getColourMap()), data(nullptr), stride(0) {
  Rect clipped = r.intersect(src.getRect());
  // Clipped and shifted to r's top-left the same way as the writable window; r = (2,1)-(9,9) over
  // a 4x3 buffer gives (0,0)-(2,2).
  rect = clipped.translate(r.tl.negate());
  data = src.getPixelsR(clipped, &stride);
}

const uint8_t* SubPixelBuffer::getPixelsR(const Rect& r, int* stride_) const {
  if (stride_) *stride_ = stride;
  if (r.isEmpty()) return nullptr;
  PLAT_ASSERT_MSG(rect.encloses(r), "getPixelsR out of bounds: %s outside %s", r.str().str(),
                  rect.str().str());
  return data + ((size_t(r.tl.x - rect.tl.x) + size_t(r.tl.y - rect.tl.y) * stride) * (pf.bpp / 8));
}

}  // namespace rfb
