// Stand-in for the Mach absolute-time calls: the monotonic clock in
// nanoseconds with a timebase of 1/1.
#pragma once

#include <cstdint>

typedef int kern_return_t;
#define KERN_SUCCESS 0

struct mach_timebase_info_data_t {
  uint32_t numer;
  uint32_t denom;
};
typedef mach_timebase_info_data_t* mach_timebase_info_t;

// Nanoseconds of CLOCK_MONOTONIC.
uint64_t mach_absolute_time();
// Always 1/1: one unit of mach_absolute_time is one nanosecond.
kern_return_t mach_timebase_info(mach_timebase_info_t info);
