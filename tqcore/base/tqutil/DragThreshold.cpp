#include "tqcore/base/tqutil/DragThreshold.h"

#include <cstdlib>

#include "tqcore/base/plat/DisplayParams.h"

namespace tqutil {

bool DragThreshold::exceeded(int32_t x, int32_t y) {
  if (fired_) return false;
  // ppmm is at least 1, so the rounding is (v + 4) / 8.
  int64_t threshold = (10 * int64_t(plat::ppmm.getValue()) + 4) / 8;
  int64_t dx = std::llabs(int64_t(startX_) - x);
  int64_t dy = std::llabs(int64_t(startY_) - y);
  if (dx > threshold || dy > threshold) {
    fired_ = true;
    return true;
  }
  return false;
}

}  // namespace tqutil
