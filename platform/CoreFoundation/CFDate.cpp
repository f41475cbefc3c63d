#include "CoreFoundation/CFDate.h"

#include <time.h>

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return double(ts.tv_sec) - kCFAbsoluteTimeIntervalSince1970 + ts.tv_nsec / 1e9;
}
