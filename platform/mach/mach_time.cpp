/*
 * Reads CLOCK_MONOTONIC as one nanosecond count and reports a 1/1 timebase, so callers' scaling
 * leaves values unchanged.
 */
#include "mach/mach_time.h"

#include <time.h>

uint64_t mach_absolute_time() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

kern_return_t mach_timebase_info(mach_timebase_info_t info) {
  if (!info)
    return 4;  // KERN_INVALID_ARGUMENT
  info->numer = 1;
  info->denom = 1;
  return KERN_SUCCESS;
}
