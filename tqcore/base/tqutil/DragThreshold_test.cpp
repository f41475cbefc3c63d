#include "tqcore/base/tqutil/DragThreshold.h"

#include <gtest/gtest.h>

#include "tqcore/base/plat/DisplayParams.h"

namespace {

struct Move {
  int32_t x, y;
  bool want;
};

void expectMoves(const char* ppmm, int32_t x0, int32_t y0, std::initializer_list<Move> moves) {
  if (ppmm) plat::ppmm.setParam(ppmm, 10);
  tqutil::DragThreshold drag(x0, y0);
  int step = 0;
  for (const Move& m : moves)
    EXPECT_EQ(m.want, drag.exceeded(m.x, m.y))
        << "ppmm " << (ppmm ? ppmm : "default") << ", step " << step++ << " (" << m.x << ", "
        << m.y << ")";
  if (ppmm) plat::ppmm.unset(10, false);
}

TEST(tqutil_DragThreshold, MoreThanTheThresholdFiresOnce) {
  // Default ppmm 4: 5 px.
  expectMoves(nullptr, 100, 100,
              {{105, 105, false}, {95, 95, false}, {100, 105, false}, {106, 100, true},
               {100, 100, false}, {200, 200, false}});
  expectMoves(nullptr, 100, 100, {{100, 94, true}, {100, 94, false}});
  // ppmm 8: 10 px.
  expectMoves("8", 0, 0, {{10, -10, false}, {-10, 10, false}, {0, 11, true}, {0, 11, false}});
  // Far from the start, at the ends of the coordinate range.
  expectMoves(nullptr, INT32_MIN, INT32_MAX, {{INT32_MAX, INT32_MIN, true}});
}

}  // namespace
