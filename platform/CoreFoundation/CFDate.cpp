#include "CoreFoundation/CFDate.h"

#include <time.h>

#include <atomic>

#include "CoreFoundation/CFInternal.h"

namespace {

std::atomic<CFStandInClockFn> clockOverride(nullptr);

}  // namespace

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
  if (CFStandInClockFn fn = clockOverride.load())
    return fn();
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return double(ts.tv_sec) - kCFAbsoluteTimeIntervalSince1970 + ts.tv_nsec / 1e9;
}

CFStandInClockFn CFStandInSetClockOverride(CFStandInClockFn fn) {
  return clockOverride.exchange(fn);
}

// With a replacement clock both clocks are the same one, so a timer's wait
// follows its date exactly.
double cfstandin::monotonicSeconds() {
  if (CFStandInClockFn fn = clockOverride.load())
    return fn();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}
