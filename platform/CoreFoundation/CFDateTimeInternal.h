// Shared by the time-zone, calendar and date-formatter stand-ins: the zone
// object and civil-date arithmetic. Not a public header.
#pragma once

#include <cstdint>
#include <string>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFTimeZone.h"

struct __CFTimeZone : cfstandin::Object {
  bool local;        // the process's local zone; otherwise a fixed offset
  long offset;       // seconds east of GMT (fixed zones)
  CFStringRef name;  // owned

  __CFTimeZone(bool isLocal, long seconds, CFStringRef n)
      : Object(&cfstandin::deleteObject<__CFTimeZone>), local(isLocal), offset(seconds), name(n) {}
  ~__CFTimeZone() { CFRelease(name); }
};

namespace cfstandin {

// Days from 1970-01-01 to the given Gregorian date (month 1-12).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);
// The Gregorian date of a day count from 1970-01-01.
void civilFromDays(int64_t days, int64_t& year, int& month, int& day);

// The offset in force at absolute time at, and the zone's short name there
// ("CEST" for the local zone in summer, "GMT+0200" for a fixed zone).
long zoneOffsetAt(const __CFTimeZone* tz, CFAbsoluteTime at, std::string* shortName = nullptr);

}  // namespace cfstandin
