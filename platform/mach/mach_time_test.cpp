/*
 * Checks that the timebase reads 1/1 and that a thousand consecutive clock reads never decrease,
 * stopping at the first backward step.
 */
#include "mach/mach_time.h"

#include <gtest/gtest.h>

TEST(MachTime, TimebaseIsOneToOneAndClockNeverGoesBack) {
  mach_timebase_info_data_t tb{};
  ASSERT_EQ(mach_timebase_info(&tb), KERN_SUCCESS);
  EXPECT_EQ(tb.numer, 1u);
  EXPECT_EQ(tb.denom, 1u);
  uint64_t last = mach_absolute_time();
  for (int i = 0; i < 1000; i++) {
    uint64_t now = mach_absolute_time();
    ASSERT_GE(now, last);
    last = now;
  }
}
