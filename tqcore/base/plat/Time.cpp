// Time values: tick arithmetic, civil dates, ISO-8601 text and the clocks.
#include "tqcore/base/plat/Time.h"

#include <mach/mach_time.h>
#include <sys/select.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/NumParse.h"
#include "tqcore/base/plat/String.h"

namespace plat {

namespace {

typedef __int128 Int128;

const int64_t UnixEpochSeconds = UnixEpochTicks / TicksPerSecond;
// Days from 0000-03-01 (proleptic Gregorian) to 1601-01-01.
const int64_t Days1601 = 584694;
// tm_year values from this one on overflow the year as an int.
const int YearOverflowTm = 2147481748;
const char DateError[] = "<date error>";

int64_t saturate(Int128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return (int64_t)v;
}

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t floorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

bool isLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int64_t year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && isLeapYear(year)) ? 29 : days[month - 1];
}

// Days since 1601-01-01 of a civil date (month 1-12), counted in 400-year
// eras that start on March 1st so that the leap day ends each era's year.
int64_t daysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  int64_t era = floorDiv(year, 400);
  int64_t yearOfEra = year - era * 400;                               // 0-399
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0-365
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - Days1601;
}

// The civil date of a day count since 1601-01-01.
void civilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  days += Days1601;
  int64_t era = floorDiv(days, 146097);
  int64_t dayOfEra = days - era * 146097;                                        // 0-146096
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t mp = (5 * dayOfYear + 2) / 153;                                        // 0-11 from March
  day = (int)(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = (int)(mp < 10 ? mp + 3 : mp - 9);
  year = yearOfEra + era * 400 + (month <= 2);
}

// The tm's fields read as UTC, in seconds since 1601-01-01 (no range check;
// the month is normalised).
int64_t tmAsUtcSeconds(const struct tm& tm) {
  int64_t month0 = tm.tm_mon;
  int64_t year = (int64_t)tm.tm_year + 1900 + floorDiv(month0, 12);
  int month = (int)floorMod(month0, 12) + 1;
  int64_t days = daysFromCivil(year, month, 1) + tm.tm_mday - 1;
  return days * 86400 + (int64_t)tm.tm_hour * 3600 + (int64_t)tm.tm_min * 60 + tm.tm_sec;
}

std::atomic<MonotonicClockFn> clockOverride(nullptr);

struct Timebase {
  uint64_t numer;
  uint64_t denom;
  uint64_t start;
};

const Timebase& timebase() {
  static const Timebase tb = [] {
    mach_timebase_info_data_t info;
    kern_return_t kr = mach_timebase_info(&info);
    PLAT_ASSERT(kr == KERN_SUCCESS);
    Timebase t;
    t.numer = info.numer;
    t.denom = info.denom;
    // Scale to 100-ns units.
    if (t.numer % 100 == 0)
      t.numer /= 100;
    else
      t.denom *= 100;
    t.start = mach_absolute_time();
    return t;
  }();
  return tb;
}

// The system's absolute time since the first reading, in ticks; -1 when it
// does not fit in 64 bits.
int64_t realMonotonicNow() {
  const Timebase& tb = timebase();
  unsigned __int128 scaled =
      (unsigned __int128)(mach_absolute_time() - tb.start) * tb.numer / tb.denom;
  if (scaled > INT64_MAX) return -1;
  return (int64_t)scaled;
}

bool isDigits(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// Digits only, the whole of [begin, end), as an unsigned 32-bit value.
bool parseDecimal(const char* begin, const char* end, unsigned& value) {
  if (begin == end || !isDigits(begin, int(end - begin))) return false;
  const char* cursor = begin;
  return strToUInt(value, cursor, 10) && cursor == end;
}

// The zone designator at p ('Z', or '+'/'-' followed by "hh:mm", "hhmm" or
// "hh", ending the text) as seconds to subtract to reach UTC.
bool parseZone(const char* p, int64_t& offsetSeconds) {
  if (*p == 'Z') {
    offsetSeconds = 0;
    return p[1] == 0;
  }
  if (*p != '+' && *p != '-') return false;
  bool negative = *p == '-';
  const char* z = p + 1;
  size_t len = strlen(z);
  int hours, minutes = 0;
  if (len == 5 && z[2] == ':' && isDigits(z, 2) && isDigits(z + 3, 2)) {
    minutes = (z[3] - '0') * 10 + (z[4] - '0');
  } else if (len == 4 && isDigits(z, 4)) {
    minutes = (z[2] - '0') * 10 + (z[3] - '0');
  } else if (!(len == 2 && isDigits(z, 2))) {
    return false;
  }
  hours = (z[0] - '0') * 10 + (z[1] - '0');
  int64_t offset = (int64_t)hours * 3600 + minutes * 60;
  if (negative && offset == 0) return false;  // "-00:00" means an unknown zone
  offsetSeconds = negative ? -offset : offset;
  return true;
}

// The next of the characters of set in [p, end of text), or null.
const char* findAny(const char* p, const char* set) {
  p += strcspn(p, set);
  return *p ? p : nullptr;
}

}  // namespace

int64_t timeFromUnix(int64_t seconds) {
  return saturate((Int128)seconds * TicksPerSecond + UnixEpochTicks);
}

int64_t timeFromTimeval(int64_t seconds, int64_t microseconds) {
  return saturate((Int128)seconds * TicksPerSecond + UnixEpochTicks + (Int128)microseconds * 10);
}

int64_t timeFromTimespec(int64_t seconds, int64_t nanoseconds) {
  return saturate((Int128)seconds * TicksPerSecond + UnixEpochTicks + nanoseconds / 100);
}

struct timeval timeToTimeval(int64_t ticks) {
  struct timeval tv;
  tv.tv_sec = (time_t)(floorDiv(ticks, TicksPerSecond) - UnixEpochSeconds);
  tv.tv_usec = (suseconds_t)(floorMod(ticks, TicksPerSecond) / 10);
  return tv;
}

int64_t timeNow() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return timeFromTimeval(tv.tv_sec, tv.tv_usec);
}

int64_t monotonicNow(int64_t limit, bool* jumpedOut) {
  MonotonicClockFn fn = clockOverride.load();
  if (fn) return fn(limit, jumpedOut);
  // This clock never jumps, so the limit needs no check.
  if (jumpedOut) *jumpedOut = false;
  return realMonotonicNow();
}

MonotonicClockFn setMonotonicClockOverride(MonotonicClockFn fn) {
  return clockOverride.exchange(fn);
}

bool isValidDate(int year, int month, int day, int hour, int minute, int second) {
  if (year < -1000000 || year > 1000000) return false;
  if (month < 1 || month > 12) return false;
  if (day < 1 || day > daysInMonth(year, month)) return false;
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

bool timeFromCivil(int64_t& ticks, int year, int month, int day, int hour, int minute,
                   int second) {
  if (!isValidDate(year, month, day, hour, minute, second)) return false;
  Int128 seconds = (Int128)daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 +
                   second;
  Int128 t = seconds * TicksPerSecond;
  if (t > INT64_MAX || t < INT64_MIN) return false;
  ticks = (int64_t)t;
  return true;
}

int64_t makeTime(int year, int month, int day, int hour, int minute, int second) {
  int64_t ticks;
  if (!timeFromCivil(ticks, year, month, day, hour, minute, second))
    throw Exception(0, "invalid date (%04d-%02d-%02dT%02d:%02d:%02d)", year, month, day, hour,
                    minute, second);
  return ticks;
}

int64_t timeFromTm(const struct tm& tm) {
  // A tm_year near INT_MAX would overflow the int year; such years are
  // invalid anyway.
  int year = tm.tm_year > 2000000 ? 2000000 : tm.tm_year + 1900;
  int month = tm.tm_mon < INT_MAX ? tm.tm_mon + 1 : INT_MAX;
  return makeTime(year, month, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void timeToTmUtc(struct tm& tm, int64_t ticks) {
  int64_t days = floorDiv(ticks, TicksPerDay);
  int64_t secondOfDay = floorMod(ticks, TicksPerDay) / TicksPerSecond;
  int64_t year;
  int month, day;
  civilFromDays(days, year, month, day);
  memset(&tm, 0, sizeof tm);
  tm.tm_sec = (int)(secondOfDay % 60);
  tm.tm_min = (int)(secondOfDay / 60 % 60);
  tm.tm_hour = (int)(secondOfDay / 3600);
  tm.tm_mday = day;
  tm.tm_mon = month - 1;
  tm.tm_year = (int)(year - 1900);
  tm.tm_wday = (int)floorMod(days + 1, 7);  // 1601-01-01 was a Monday
  tm.tm_yday = (int)(days - daysFromCivil(year, 1, 1));
  tm.tm_isdst = 0;
  tm.tm_gmtoff = 0;
  tm.tm_zone = "UTC";
}

void timeToTmLocal(struct tm& tm, int64_t ticks) {
  static std::once_flag tzOnce;
  std::call_once(tzOnce, [] { tzset(); });
  time_t t = (time_t)(floorDiv(ticks, TicksPerSecond) - UnixEpochSeconds);
  if (!localtime_r(&t, &tm)) timeToTmUtc(tm, ticks);
}

bool parseIsoTime(int64_t& ticks, const char* text) {
  if (!text) return false;
  // Date: pieces ended by '-', '-' and 'T'.
  const char* yearEnd = strchr(text, '-');
  if (!yearEnd) return false;
  const char* monthEnd = strchr(yearEnd + 1, '-');
  if (!monthEnd) return false;
  const char* dayEnd = strchr(monthEnd + 1, 'T');
  if (!dayEnd) return false;
  // Time: two characters each, ended by ':', ':' and one of ".Z+-".
  const char* hour = dayEnd + 1;
  const char* hourEnd = strchr(hour, ':');
  if (!hourEnd || hourEnd - hour != 2) return false;
  const char* minute = hourEnd + 1;
  const char* minuteEnd = strchr(minute, ':');
  if (!minuteEnd || minuteEnd - minute != 2) return false;
  const char* second = minuteEnd + 1;
  const char* secondEnd = findAny(second, ".Z+-");
  if (!secondEnd || secondEnd - second != 2) return false;

  unsigned y, mo, d, h, mi, s;
  if (!parseDecimal(text, yearEnd, y) || !parseDecimal(yearEnd + 1, monthEnd, mo) ||
      !parseDecimal(monthEnd + 1, dayEnd, d) || !parseDecimal(hour, hourEnd, h) ||
      !parseDecimal(minute, minuteEnd, mi) || !parseDecimal(second, secondEnd, s))
    return false;
  if (y < 1 || y > 9999 || mo > 12 || d > 31) return false;
  int64_t t;
  if (!timeFromCivil(t, (int)y, (int)mo, (int)d, (int)h, (int)mi, (int)s)) return false;

  const char* zone = secondEnd;
  if (*zone == '.') {
    const char* fraction = zone + 1;
    zone = findAny(fraction, "Z+-");
    if (!zone) return false;
    int digits = (int)(zone - fraction);
    if (digits < 1 || digits > 12 || !isDigits(fraction, digits)) return false;
    // Digits beyond the seventh are below one tick: keep seven at most, so
    // that the arithmetic never overflows.
    int64_t fractionTicks = 0;
    for (int i = 0; i < 7; ++i)
      fractionTicks = fractionTicks * 10 + (i < digits ? fraction[i] - '0' : 0);
    t += fractionTicks;
  }
  int64_t offsetSeconds;
  if (!parseZone(zone, offsetSeconds)) return false;
  ticks = t - offsetSeconds * TicksPerSecond;
  return true;
}

int64_t parseIsoTimeOrThrow(const char* text) {
  int64_t ticks;
  if (!parseIsoTime(ticks, text)) throw Exception(0, "invalid date (%s)", text ? text : "");
  return ticks;
}

bool formatIsoTime(DString& text, const struct tm& tm, int64_t ticks, bool withMillis) {
  text.clear();
  if (tm.tm_year >= YearOverflowTm) {
    text.append(DateError);
    return false;
  }
  text.appendf("%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
               tm.tm_hour, tm.tm_min, tm.tm_sec);
  // Milliseconds by floor division, matching the floored seconds of times
  // before 1601.
  if (withMillis) text.appendf(".%03d", (int)floorMod(floorDiv(ticks, TicksPerMs), 1000));
  return true;
}

bool formatIsoTimeUtc(DString& text, int64_t ticks, bool withMillis) {
  struct tm tm;
  timeToTmUtc(tm, ticks);
  if (!formatIsoTime(text, tm, ticks, withMillis)) return false;
  text.append("Z");
  return true;
}

String formatIsoTimeWithOffset(const struct tm& tm, int64_t ticks, bool withMillis) {
  DString text;
  if (formatIsoTime(text, tm, ticks, withMillis)) {
    int64_t offSecs = tmAsUtcSeconds(tm) - floorDiv(ticks, TicksPerSecond);
    if (!(offSecs < 365 * 86400 && offSecs > -365 * 86400))
      assertionFailed(PLAT_ASSERTION("offSecs < 365*86400 && offSecs > -365*86400"));
    int64_t absOff = offSecs < 0 ? -offSecs : offSecs;
    text.appendf("%c%02d:%02d", offSecs >= 0 ? '+' : '-', (int)(absOff / 3600),
                 (int)(absOff % 3600 / 60));
  }
  return String::adopt(text.release());
}

bool formatTime(DString& text, const char* format, const struct tm& tm) {
  if (tm.tm_year >= YearOverflowTm) {
    text.clear();
    text.append(DateError);
    return false;
  }
  // "%Y" becomes the year with four digits (strftime writes years below 1000
  // with fewer); "%%" stays as it is.
  DString fmt;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == 'Y') {
      fmt.appendf("%04d", tm.tm_year + 1900);
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      fmt.append("%%");
      ++p;
    } else {
      fmt.append(p, 1);
    }
  }
  // strftime answers 0 both for a result that does not fit and for an empty one.
  char buf[2048];
  size_t n = strftime(buf, sizeof buf, fmt.str(), &tm);
  if (n > 0) {
    text.append(buf, (int)n);
    return true;
  }
  text.clear();
  text.append(DateError);
  return false;
}

bool parseMonthDayYear(const char* text, int& year, int& month, int& day) {
  static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!text) return false;
  const char* words[3][2];  // begin, end
  int count = 0;
  for (const char* p = text; *p;) {
    if (*p == ' ' || *p == '\t') {
      ++p;
      continue;
    }
    if (count == 3) return false;
    words[count][0] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    words[count++][1] = p;
  }
  if (count != 3) return false;
  int m = 0;
  while (m < 12 && !(words[0][1] - words[0][0] == 3 && !strncmp(words[0][0], months[m], 3))) ++m;
  if (m == 12) return false;
  unsigned d, y;
  if (!parseDecimal(words[1][0], words[1][1], d) || d < 1 || d > 31) return false;
  if (!parseDecimal(words[2][0], words[2][1], y) || y < 1 || y > 9999) return false;
  year = (int)y;
  month = m + 1;
  day = (int)d;
  return true;
}

void sleepMs(int ms) {
  // The real clock, never the override: a test's clock may stand still.
  int64_t deadline = realMonotonicNow() + (int64_t)ms * TicksPerMs;
  for (;;) {
    int64_t remaining = deadline - realMonotonicNow();
    if (remaining <= 0) return;
    struct timeval tv;
    tv.tv_sec = (time_t)(remaining / TicksPerSecond);
    tv.tv_usec = (suseconds_t)(remaining % TicksPerSecond / 10);
    if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;
    select(0, nullptr, nullptr, nullptr, &tv);
  }
}

}  // namespace plat
