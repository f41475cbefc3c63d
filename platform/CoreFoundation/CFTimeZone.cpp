/*
 * Time zones are either a fixed offset in seconds or the process's local zone, whose offset at a
 * given time comes from localtime_r. zoneOffsetAt is the shared lookup and can also give a short
 * name. Named creation recognises GMT and UTC, GMT-prefixed offsets, and the local zone's own
 * names. daysFromCivil and civilFromDays convert between Gregorian dates and days since the Unix
 * epoch.
 */
#include "CoreFoundation/CFTimeZone.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "CoreFoundation/CFDateTimeInternal.h"
#include "CoreFoundation/CFInternal.h"

namespace cfstandin {

// Counts in 400-year eras of 146097 days, with March as the first month so that leap days fall at
// the end of a year. E.g. year 1970, month 1, day 1: year becomes 1969, era 4, yoe 369, doy 306,
// doe 135080, and 584388 + 135080 - 719468 gives 0.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yoe = year - era * 400;
  int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  days += 719468;
  // Inverse of daysFromCivil; the era division rounds down for days before the epoch.
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  // Takes out the leap days the era has had so far before dividing by 365.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2);
}

namespace {

// E.g. -19800 gives GMT-0530, since 19800 / 3600 is 5 and 19800 / 60 % 60 is 30; leftover seconds
// are dropped.
std::string fixedName(long offset) {
  if (offset == 0) return "GMT";
  long a = offset < 0 ? -offset : offset;
  char buf[32];
  snprintf(buf, sizeof(buf), "GMT%c%02ld%02ld", offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
  return buf;
}

// tzset runs once per process, so that tzname and localtime_r reflect TZ.
void initTz() {
  static std::once_flag once;
  std::call_once(once, [] { tzset(); });
}

// "+hh", "+hhmm" or "+hh:mm" after "GMT"; false when it is none of these.
bool parseOffset(const char* s, long& offset) {
  // Each part needs exactly two digits, hours up to 18 and minutes up to 59, and nothing may
  // follow; e.g. "+05:30" gives 19800.
  if (*s != '+' && *s != '-') return false;
  int sign = *s == '-' ? -1 : 1;
  int h = 0, m = 0;
  int n = 0;
  if (sscanf(s + 1, "%2d%n", &h, &n) != 1 || n != 2) return false;
  const char* p = s + 1 + n;
  if (*p == ':') ++p;
  // Minutes are optional: "+05" alone gives 18000.
  if (*p) {
    if (sscanf(p, "%2d%n", &m, &n) != 1 || n != 2 || p[n]) return false;
  }
  if (h > 18 || m > 59) return false;
  offset = sign * (h * 3600L + m * 60L);
  return true;
}

CFTimeZoneRef makeZone(bool local, long offset, const std::string& name) {
  return new __CFTimeZone(local, offset, CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
}

}  // namespace

// Fixed zones return their stored offset. For the local zone, the absolute time is rounded down to
// a whole Unix second; when localtime_r fails, GMT with offset 0 is reported.
long zoneOffsetAt(const __CFTimeZone* tz, CFAbsoluteTime at, std::string* shortName) {
  if (!tz->local) {
    if (shortName) *shortName = fixedName(tz->offset);
    return tz->offset;
  }
  initTz();
  time_t t = time_t(std::floor(at + kCFAbsoluteTimeIntervalSince1970));
  struct tm tm;
  if (!localtime_r(&t, &tm)) {
    if (shortName) *shortName = "GMT";
    return 0;
  }
  if (shortName) *shortName = tm.tm_zone ? tm.tm_zone : fixedName(tm.tm_gmtoff);
  return tm.tm_gmtoff;
}

}  // namespace cfstandin

// Named after TZ when it is set and not empty, else "localtime"; the stored offset of 0 is unused,
// because local offsets are computed per time.
CFTimeZoneRef CFTimeZoneCopyDefault(void) {
  cfstandin::initTz();
  const char* tz = getenv("TZ");
  return cfstandin::makeZone(true, 0, tz && *tz ? tz : "localtime");
}

CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef, CFTimeInterval ti) {
  // Rounded to whole seconds, e.g. 3600.4 gives 3600 and the name GMT+0100.
  long offset = long(std::lround(ti));
  return cfstandin::makeZone(false, offset, cfstandin::fixedName(offset));
}

CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef, CFStringRef name, Boolean) {
  if (!name) return nullptr;
  const std::string& text = cfstandin::textOf(name);
  if (text == "GMT" || text == "UTC") return cfstandin::makeZone(false, 0, text);
  long offset = 0;
  if (text.compare(0, 3, "GMT") == 0 && cfstandin::parseOffset(text.c_str() + 3, offset))
    return cfstandin::makeZone(false, offset, text);
  cfstandin::initTz();
  const char* tz = getenv("TZ");
  // A name matching the local zone's standard or daylight abbreviation, or the TZ text, gives the
  // local zone, which then follows localtime_r.
  if (text == tzname[0] || text == tzname[1] || (tz && text == tz)) return cfstandin::makeZone(true, 0, text);
  return nullptr;
}

CFStringRef CFTimeZoneGetName(CFTimeZoneRef tz) { return tz->name; }

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at) {
  return double(cfstandin::zoneOffsetAt(tz, at));
}
