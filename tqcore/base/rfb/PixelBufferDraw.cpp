// The drawing and copying operations of rfb::WritablePixelBuffer that work
// in the buffer's own format, and rfb::copyPixelsOriented.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tqcore/base/rfb/PixelAccess.h"
#include "tqcore/base/rfb/PixelBuffer.h"

namespace rfb {

namespace {

// Pixel size in bytes; every offset and copy here multiplies by it.
int bytesOf(const PixelFormat& pf) { return pf.bpp / 8; }

}  // namespace

// The rectangle is clipped before getPixelsRW, whose bounds assertion would otherwise be fatal.
void WritablePixelBuffer::fillRect(const Rect& r, uint32_t pix) {
  Rect c = r.intersect(rect);
  if (c.isEmpty()) return;
  int stride;
  uint8_t* row = getPixelsRW(c, &stride);
  int bytes = bytesOf(pf);
  size_t rowBytes = size_t(c.width()) * bytes;
  for (int y = 0; y < c.height(); y++) {
    if (bytes == 1) {
      memset(row, int(pix & 0xff), rowBytes);
    } else {
      // The first pixel is written, then doubled along the row.
      storePixel(row, bytes, pix);
      // The filled prefix doubles each pass and n never exceeds it, so source and destination
      // never overlap: 3-byte pixels in a 15-byte row copy 3, then 6, then the last 3.
      size_t done = size_t(bytes);
      while (done < rowBytes) {
        size_t n = done < rowBytes - done ? done : rowBytes - done;
        memcpy(row + done, row, n);
        done += n;
      }
    }
    row += size_t(stride) * bytes;
  }
}

// pixels holds the unclipped r, so the source starts at the clipped corner's offset within it: r =
// (-1,-1)-(2,2) with width 3 clips to (0,0)-(2,2) and starts at index 1 + 1 * 3 = 4.
void WritablePixelBuffer::writeRect(const Rect& r, const void* pixels, int srcStride) {
  Rect c = r.intersect(rect);
  if (c.isEmpty()) return;
  int bytes = bytesOf(pf);
  if (srcStride == 0) srcStride = r.width();
  const uint8_t* src = static_cast<const uint8_t*>(pixels) +
                       (size_t(c.tl.x - r.tl.x) + size_t(c.tl.y - r.tl.y) * srcStride) * bytes;
  int stride;
  uint8_t* dst = getPixelsRW(c, &stride);
  size_t rowBytes = size_t(c.width()) * bytes;
  for (int y = 0; y < c.height(); y++) {
    // memmove allows pixels to point into this same buffer.
    memmove(dst, src, rowBytes);
    dst += size_t(stride) * bytes;
    src += size_t(srcStride) * bytes;
  }
}

// Four bands, each clipped by fillRect; corner pixels are filled twice, and a thickness of half
// the size or more fills the whole rectangle.
void WritablePixelBuffer::outlineRect(const Rect& r, uint32_t pix, int t) {
  fillRect(Rect(r.tl.x, r.tl.y, r.br.x, r.tl.y + t), pix);
  fillRect(Rect(r.tl.x, r.tl.y, r.tl.x + t, r.br.y), pix);
  fillRect(Rect(r.tl.x, r.br.y - t, r.br.x, r.br.y), pix);
  fillRect(Rect(r.br.x - t, r.tl.y, r.br.x, r.br.y), pix);
}

namespace {

// One pixel, when it lies inside the buffer.
void plot(WritablePixelBuffer* pb, int x, int y, uint32_t pix) {
  // The bounds check comes first because getPixelsRW asserts fatally outside the buffer; no stride
  // is needed for one pixel.
  if (!pb->getRect().encloses(Rect(x, y, x + 1, y + 1))) return;
  uint8_t* p = pb->getPixelsRW(Rect(x, y, x + 1, y + 1), nullptr);
  storePixel(p, pb->getPf().bpp / 8, pix);
}

}  // namespace

// Exactly max(dx, dy) points are plotted, so b itself is never drawn and a == b draws nothing.
void WritablePixelBuffer::drawLine(const Point& a, const Point& b, uint32_t pix) {
  int dx = abs(b.x - a.x), dy = abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int steps = dx > dy ? dx : dy;
  int x = a.x, y = a.y;
  // err tracks the distance from the ideal line; for (0,0) to (4,2) the points are (0,0), (1,0),
  // (2,1) and (3,1).
  int err = dx - dy;
  for (int i = 0; i < steps; i++) {
    plot(this, x, y, pix);
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

void WritablePixelBuffer::drawRoundedRect(const Rect& r, int radius, uint32_t pix) {
  if (r.isEmpty()) return;
  int w = r.width(), h = r.height();
  // Clamping to half the width and height keeps the two corners of an edge from crossing; a 6x5
  // rectangle with radius 1 keeps 1.
  if (radius > w / 2) radius = w / 2;
  if (radius > h / 2) radius = h / 2;
  // x1 and y1 are the last pixel columns and rows, inclusive, unlike br.
  if (radius < 0) radius = 0;
  int x0 = r.tl.x, y0 = r.tl.y, x1 = r.br.x - 1, y1 = r.br.y - 1;
  // Straight edges between the corners (drawLine stops one short, so each
  // ends one pixel further).
  drawLine(Point(x0 + radius, y0), Point(x1 - radius + 1, y0), pix);
  drawLine(Point(x0 + radius, y1), Point(x1 - radius + 1, y1), pix);
  drawLine(Point(x0, y0 + radius), Point(x0, y1 - radius + 1), pix);
  drawLine(Point(x1, y0 + radius), Point(x1, y1 - radius + 1), pix);
  // With radius 0 the four lines already meet at the corners.
  if (radius == 0) return;
  // Midpoint circle, one octant mirrored into the four corner quarters.
  int cxl = x0 + radius, cxr = x1 - radius, cyt = y0 + radius, cyb = y1 - radius;
  // d is the midpoint decision value: negative keeps x, otherwise x steps inward; the loop stops
  // once the octant passes the diagonal.
  int x = radius, y = 0, d = 1 - radius;
  while (y <= x) {
    // Each call mirrors the octant point into one of the four corner quarters around the centres
    // cxl/cxr and cyt/cyb.
    plot(this, cxr + x, cyb + y, pix);
    plot(this, cxr + y, cyb + x, pix);
    plot(this, cxl - x, cyb + y, pix);
    plot(this, cxl - y, cyb + x, pix);
    plot(this, cxr + x, cyt - y, pix);
    plot(this, cxr + y, cyt - x, pix);
    plot(this, cxl - x, cyt - y, pix);
    plot(this, cxl - y, cyt - x, pix);
    y++;
    if (d < 0) {
      d += 2 * y + 1;
    } else {
      x--;
      d += 2 * (y - x) + 1;
    }
  }
}

namespace {

// Calls put(dst, i) for each pixel of the clipped rectangle whose mask bit
// is set; i is the pixel's index in the unclipped rectangle's source rows.
template <typename Put>
void forMaskedPixels(WritablePixelBuffer* pb, const Rect& r, const void* mask, int maskStride,
                     int firstBit, Put put) {
  Rect c = r.intersect(pb->getRect());
  if (c.isEmpty()) return;
  // The default mask row length comes from the unclipped width, since the mask covers all of r.
  if (maskStride == 0) maskStride = (r.width() + 7) / 8;
  int bytes = pb->getPf().bpp / 8;
  int stride;
  uint8_t* row = pb->getPixelsRW(c, &stride);
  const uint8_t* m = static_cast<const uint8_t*>(mask);
  for (int y = c.tl.y; y < c.br.y; y++) {
    // Mask rows and bits are indexed from the unclipped r; with r = (-1,0)-(2,3), buffer column 0
    // reads bit 1, the same as firstBit 1 on r = (0,0)-(2,3).
    const uint8_t* mrow = m + size_t(y - r.tl.y) * maskStride;
    uint8_t* p = row;
    for (int x = c.tl.x; x < c.br.x; x++, p += bytes) {
      int bit = firstBit + (x - r.tl.x);
      // put receives the pixel's column and row offsets within the unclipped r.
      if (mrow[bit / 8] & (0x80 >> (bit % 8))) put(p, x - r.tl.x, y - r.tl.y);
    }
    row += size_t(stride) * bytes;
  }
}

}  // namespace

void WritablePixelBuffer::maskRect(const Rect& r, const void* pixels, const void* mask,
                                   int srcStride, int maskStride, int firstBit) {
  int bytes = bytesOf(pf);
  if (srcStride == 0) srcStride = r.width();
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  forMaskedPixels(this, r, mask, maskStride, firstBit, [&](uint8_t* p, int x, int y) {
    // The source pixel sits at the same offsets inside the unclipped source rows, copied byte for
    // byte.
    memcpy(p, src + (size_t(y) * srcStride + x) * bytes, size_t(bytes));
  });
}

void WritablePixelBuffer::maskRect(const Rect& r, uint32_t pix, const void* mask, int maskStride,
                                   int firstBit) {
  int bytes = bytesOf(pf);
  forMaskedPixels(this, r, mask, maskStride, firstBit,
                  [&](uint8_t* p, int, int) { storePixel(p, bytes, pix); });
}

void WritablePixelBuffer::xorRect(const Rect& r, uint32_t value) {
  Rect c = r.intersect(rect);
  if (c.isEmpty()) return;
  int bytes = bytesOf(pf);
  int stride;
  uint8_t* row = getPixelsRW(c, &stride);
  for (int y = 0; y < c.height(); y++) {
    uint8_t* p = row;
    // Each pixel is loaded and stored with its own width, so only its low bpp bits change.
    for (int x = 0; x < c.width(); x++, p += bytes) storePixel(p, bytes, loadPixel(p, bytes) ^ value);
    row += size_t(stride) * bytes;
  }
}

void WritablePixelBuffer::copyRect(const Rect& dest, const Point& delta) {
  // Clip so that both the destination and its source lie inside the buffer.
  Rect c = dest.intersect(rect).intersect(rect.translate(delta));
  if (c.isEmpty()) return;
  int bytes = bytesOf(pf);
  int stride;
  uint8_t* dst = getPixelsRW(c, &stride);
  // Source and destination share this buffer's stride, so one step serves both.
  const uint8_t* src = getPixelsRW(c.translate(delta.negate()), nullptr);
  size_t rowBytes = size_t(c.width()) * bytes;
  ptrdiff_t step = ptrdiff_t(stride) * bytes;
  if (delta.y > 0) {
    // Moving down: bottom row first, so no row is overwritten before it is read.
    dst += step * (c.height() - 1);
    src += step * (c.height() - 1);
    step = -step;
  }
  for (int y = 0; y < c.height(); y++) {
    // memmove covers overlap within a row, as when moving sideways.
    memmove(dst, src, rowBytes);
    dst += step;
    src += step;
  }
}

void WritablePixelBuffer::copyRegion(const Region* dest, const Point& delta) {
  int n = 0;
  // pixman_region_rectangles takes a non-const region, hence the cast; n is the number of boxes.
  const pixman_box16_t* boxes = pixman_region_rectangles(const_cast<Region*>(dest), &n);
  if (n <= 0) return;
  // A move down copies the lowest boxes first, a move right the rightmost
  // ones, so that no box overwrites pixels another still has to read.
  std::vector<const pixman_box16_t*> sorted;
  for (int i = 0; i < n; i++) sorted.push_back(&boxes[i]);
  // Sorted on each box's top edge, then its left edge; stable_sort keeps the region's own order
  // for ties.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&delta](const pixman_box16_t* a, const pixman_box16_t* b) {
                     if (a->y1 != b->y1) return delta.y > 0 ? a->y1 > b->y1 : a->y1 < b->y1;
                     return delta.x > 0 ? a->x1 > b->x1 : a->x1 < b->x1;
                   });
  // Moving boxes (0,1)-(1,2) and (0,2)-(2,3) down by one, the lower box goes first, so it still
  // reads row 1's original pixels.
  for (const pixman_box16_t* b : sorted) copyRect(Rect(RgnRect(*b)), delta);
}

void WritablePixelBuffer::copyRegionFrom(const PixelBuffer& src, const Point& offset,
                                         const Region* region, const Point& chunk) {
  int n = 0;
  const pixman_box16_t* boxes = pixman_region_rectangles(const_cast<Region*>(region), &n);
  // Chunk sizes below 1 become 1, so the loops always advance.
  int cw = chunk.x > 0 ? chunk.x : 1, ch = chunk.y > 0 ? chunk.y : 1;
  for (int i = 0; i < n; i++) {
    Rect box = Rect(RgnRect(boxes[i]));
    for (int y = box.tl.y; y < box.br.y; y += ch) {
      int y2 = y + ch < box.br.y ? y + ch : box.br.y;
      for (int x = box.tl.x; x < box.br.x; x += cw) {
        int x2 = x + cw < box.br.x ? x + cw : box.br.x;
        Rect piece(x, y, x2, y2);
        int srcStride;
        // Each piece is read at piece + offset; getPixelsR asserts fatally when that lies outside
        // src, and the source stride goes to writeRect.
        const uint8_t* pixels = src.getPixelsR(piece.translate(offset), &srcStride);
        if (pixels) writeRect(piece, pixels, srcStride);
      }
    }
  }
}

void copyPixelsOriented(const void* src, void* dst, int w, int h, int bpp, int srcStride,
                        int dstStride, int orientation) {
  // Empty blocks and unsupported pixel sizes write nothing.
  if (w <= 0 || h <= 0 || bpp < 1 || bpp > 4) return;
  bool turned = orientation == 1 || orientation == 3;
  if (dstStride == 0) dstStride = w;
  // For quarter turns the source is h pixels wide, so its packed stride is h.
  if (srcStride == 0) srcStride = turned ? h : w;
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (int y = 0; y < h; y++) {
    uint8_t* drow = d + size_t(y) * dstStride * bpp;
    if (orientation == 0) {
      memcpy(drow, s + size_t(y) * srcStride * bpp, size_t(w) * bpp);
      continue;
    }
    for (int x = 0; x < w; x++) {
      int sx, sy;
      switch (orientation) {
        // With w 2 and h 3, destination (0,0) reads source (0,1).
        case 1: sx = y, sy = w - 1 - x; break;
        case 2: sx = w - 1 - x, sy = h - 1 - y; break;
        case 3: sx = h - 1 - y, sy = x; break;
        // Any other orientation returns at the first pixel, so nothing is written.
        default: return;
      }
      memcpy(drow + size_t(x) * bpp, s + (size_t(sy) * srcStride + sx) * bpp, size_t(bpp));
    }
  }
}

}  // namespace rfb
