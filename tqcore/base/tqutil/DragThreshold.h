// When a mouse press turns into a drag: the Mac drag-and-drop code starts a
// drag once the pointer has moved more than 1.25 mm (10 design units at the
// "ppmm" setting) away from where the button went down.
#pragma once

#include <cstdint>

namespace tqutil {

class DragThreshold {
public:
  // The button went down at (x, y).
  DragThreshold(int32_t x, int32_t y) : startX_(x), startY_(y), fired_(false) {}

  // True once, on the first point more than T pixels away from the start
  // in x or in y, where T = (10 * ppmm + 4) / 8 (5 at the default ppmm 4,
  // 10 at ppmm 8); a distance of exactly T is still inside. False on every
  // call after that.
  bool exceeded(int32_t x, int32_t y);

private:
  int32_t startX_;
  int32_t startY_;
  bool fired_;
};

}  // namespace tqutil
