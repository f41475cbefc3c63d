// rfb::Point and rfb::Rect, the integer geometry of pixel buffers, and the
// 16-bit box and region of pixman that regions of change are made of.
// Rectangles include their top-left and exclude their bottom-right.
#pragma once

#include <pixman.h>

#include <cstdint>

#include "tqcore/base/plat/SmallStr.h"

namespace rfb {

struct Point {
  Point() : x(0), y(0) {}
  Point(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  bool operator==(const Point& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point& p) const { return !(*this == p); }
  Point translate(const Point& d) const { return Point(x + d.x, y + d.y); }
  Point negate() const { return Point(-x, -y); }

  int32_t x, y;
};

// A region: a list of 16-bit boxes (pixman's region16).
typedef pixman_region16_t Region;

struct RgnRect;

struct Rect {
  Rect() {}
  Rect(const Point& tl_, const Point& br_) : tl(tl_), br(br_) {}
  Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : tl(x1, y1), br(x2, y2) {}
  explicit Rect(const RgnRect& b);

  bool operator==(const Rect& r) const { return tl == r.tl && br == r.br; }
  bool operator!=(const Rect& r) const { return !(*this == r); }

  int32_t width() const { return br.x - tl.x; }
  int32_t height() const { return br.y - tl.y; }
  bool isEmpty() const { return tl.x >= br.x || tl.y >= br.y; }
  // Intersection; the top-left never passes the bottom-right, so an empty
  // result still has a sensible position.
  Rect intersect(const Rect& r) const {
    Rect result(tl.x > r.tl.x ? tl.x : r.tl.x, tl.y > r.tl.y ? tl.y : r.tl.y,
                br.x < r.br.x ? br.x : r.br.x, br.y < r.br.y ? br.y : r.br.y);
    if (result.tl.x > result.br.x) result.tl.x = result.br.x;
    if (result.tl.y > result.br.y) result.tl.y = result.br.y;
    return result;
  }
  // Whether r lies wholly inside this rectangle (an empty r always does
  // when its corners lie inside).
  bool encloses(const Rect& r) const {
    return tl.x <= r.tl.x && tl.y <= r.tl.y && br.x >= r.br.x && br.y >= r.br.y;
  }
  Rect translate(const Point& d) const { return Rect(tl.translate(d), br.translate(d)); }
  // "%d,%d to %d,%d" (tl.x, tl.y, br.x, br.y).
  plat::FixedStr64 str() const {
    plat::FixedStr64 s;
    s.appendFormat("%d,%d to %d,%d", int(tl.x), int(tl.y), int(br.x), int(br.y));
    return s;
  }

  Point tl, br;
};

inline int16_t clampCoord16(int32_t v) {
  return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The 16-bit box of a region, made from a rectangle by clamping every
// coordinate into -32768..32767.
struct RgnRect : pixman_box16_t {
  explicit RgnRect(const Rect& r) {
    x1 = clampCoord16(r.tl.x);
    y1 = clampCoord16(r.tl.y);
    x2 = clampCoord16(r.br.x);
    y2 = clampCoord16(r.br.y);
  }
  explicit RgnRect(const pixman_box16_t& b) : pixman_box16_t(b) {}
};

inline Rect::Rect(const RgnRect& b) : tl(b.x1, b.y1), br(b.x2, b.y2) {}

// A region of one box made from r (clamped to 16 bits; an empty r gives the
// empty region); released with pixman_region_fini when it goes.
class OneBoxRegion {
public:
  explicit OneBoxRegion(const Rect& r) {
    RgnRect b(r);
    if (b.x1 < b.x2 && b.y1 < b.y2)
      pixman_region_init_rect(&region_, b.x1, b.y1, unsigned(b.x2 - b.x1), unsigned(b.y2 - b.y1));
    else
      pixman_region_init(&region_);
  }
  ~OneBoxRegion() { pixman_region_fini(&region_); }
  OneBoxRegion(const OneBoxRegion&) = delete;
  OneBoxRegion& operator=(const OneBoxRegion&) = delete;

  Region* get() { return &region_; }

private:
  Region region_;
};

}  // namespace rfb
