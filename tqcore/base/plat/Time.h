// Time values: signed 64-bit counts of 100-ns ticks. Wall time counts from
// 1601-01-01 UTC, monotonic time from the process's first clock reading.
// Conversions to and from Unix forms, civil dates, struct tm, ISO-8601 text.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <ctime>

namespace plat {

class DString;
class String;

const int64_t TicksPerMs = 10000;
const int64_t TicksPerSecond = 10000000;
const int64_t TicksPerDay = 864000000000LL;
// 1970-01-01T00:00:00Z in wall-time ticks.
const int64_t UnixEpochTicks = 116444736000000000LL;

// Unix seconds as ticks: seconds * 10,000,000 + UnixEpochTicks, saturating
// at the int64 limits.
int64_t timeFromUnix(int64_t seconds);
// Unix seconds plus microseconds (or nanoseconds / 100) as ticks, saturating.
int64_t timeFromTimeval(int64_t seconds, int64_t microseconds);
int64_t timeFromTimespec(int64_t seconds, int64_t nanoseconds);
// Ticks as Unix seconds (rounded toward minus infinity) and microseconds
// 0-999,999.
struct timeval timeToTimeval(int64_t ticks);

// The wall clock (gettimeofday) as ticks.
int64_t timeNow();

// The monotonic clock as ticks since its first reading in the process.
// limit is the latest time the caller finds plausible (-1: none); jumpedOut,
// when given, tells whether the clock jumped (never, for this clock).
// Returns -1 when the time does not fit in 64 bits.
int64_t monotonicNow(int64_t limit = -1, bool* jumpedOut = nullptr);

// A replacement for the monotonic clock, called with monotonicNow's
// arguments. Tests install one to drive timers.
typedef int64_t (*MonotonicClockFn)(int64_t limit, bool* jumpedOut);
// Installs fn as the process-wide clock (null restores the real clock);
// returns the previous override.
MonotonicClockFn setMonotonicClockOverride(MonotonicClockFn fn);

// Civil UTC date and time as ticks. False when the fields are invalid
// (month 1-12, day within the month, hour 0-23, minute 0-59, second 0-60,
// year -1,000,000 to 1,000,000) or the result does not fit in int64.
// Second 60 counts as the first second of the next minute.
bool timeFromCivil(int64_t& ticks, int year, int month, int day, int hour, int minute,
                   int second);
// The checks of timeFromCivil without the conversion.
bool isValidDate(int year, int month, int day, int hour, int minute, int second);
// As timeFromCivil; throws plat::Exception
// "invalid date (%04d-%02d-%02dT%02d:%02d:%02d)" when it fails.
int64_t makeTime(int year, int month, int day, int hour, int minute, int second);
// The fields of tm read as UTC (year + 1900, month + 1) through makeTime,
// with its exception.
int64_t timeFromTm(const struct tm& tm);

// The broken-down UTC time of ticks (also before 1601); daylight flag 0,
// offset 0, zone name "UTC".
void timeToTmUtc(struct tm& tm, int64_t ticks);
// The broken-down local time of ticks (localtime_r); the UTC form when the
// C library cannot convert it.
void timeToTmLocal(struct tm& tm, int64_t ticks);

// Parses ISO-8601 text "yyyy-mm-ddThh:mm:ss[.f]" followed by "Z", "+hh:mm",
// "+hhmm" or "+hh" (or "-"; "-00:00" is refused) into UTC ticks. False on
// any error. "2021-06-01T12:00:00+02:00" equals "2021-06-01T10:00:00Z".
bool parseIsoTime(int64_t& ticks, const char* text);
// As parseIsoTime; throws plat::Exception "invalid date (%s)" on error.
int64_t parseIsoTimeOrThrow(const char* text);

// Replaces text by "%04d-%02d-%02dT%02d:%02d:%02d" of tm, with ".%03d" of
// the milliseconds of ticks when withMillis. A year that overflows writes
// "<date error>" and returns false.
bool formatIsoTime(DString& text, const struct tm& tm, int64_t ticks, bool withMillis);
// formatIsoTime of the UTC time of ticks followed by "Z":
// timeFromUnix(0) with milliseconds gives "1970-01-01T00:00:00.000Z".
bool formatIsoTimeUtc(DString& text, int64_t ticks, bool withMillis);
// The local time tm of ticks as formatIsoTime, followed by the offset from
// UTC as "+hh:mm" or "-hh:mm" (the offset is tm read as UTC minus ticks and
// must be under 365 days: fatal assertion otherwise). "<date error>" when
// the year overflows.
String formatIsoTimeWithOffset(const struct tm& tm, int64_t ticks, bool withMillis);

// Appends strftime of tm with format to text; "%Y" is written with at least
// four digits. On a result longer than 2047 bytes, an empty result or a
// year that overflows, text becomes "<date error>" and the result is false.
bool formatTime(DString& text, const char* format, const struct tm& tm);

// Parses "Mmm d yyyy" (English month abbreviation, day 1-31, year 1-9999,
// separated by blanks): "Feb 29 2024". False on any error.
bool parseMonthDayYear(const char* text, int& year, int& month, int& day);

// Waits ms milliseconds; a signal does not cut the wait short.
void sleepMs(int ms);

}  // namespace plat
