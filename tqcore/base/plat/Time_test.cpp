/*
 * Google Test checks of the plat time functions: tick and Unix conversions with saturation, civil
 * date rules, UTC and local breakdowns, ISO-8601 parsing and formatting, strftime wrapping,
 * month-day-year parsing, and the monotonic clock with its override and sleeps. The helpers utc
 * and isoUtc shorten makeTime and formatIsoTimeUtc calls. Some tests change process-wide state:
 * the TZ variable, the SIGALRM handler and interval timer, and the monotonic clock override.
 * MonotonicClockOverride expects no override to be installed when it starts, and it removes its
 * own before returning so later readings come from the real clock.
 */
#include "tqcore/base/plat/Time.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace {

using plat::TicksPerSecond;

// Throws plat::Exception for an invalid date, so a bad case fails the test that uses it instead of
// yielding a wrong number.
int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return plat::makeTime(y, mo, d, h, mi, s);
}

// The bool from formatIsoTimeUtc is ignored; a failure shows up as "<date error>" in the returned
// text.
std::string isoUtc(int64_t ticks, bool millis) {
  plat::DString text;
  plat::formatIsoTimeUtc(text, ticks, millis);
  return text.str();
}

TEST(Time, UnixConversionsSaturate) {
  // 11,644,473,600 seconds lie between 1601 and 1970, and times 10,000,000 that gives
  // UnixEpochTicks.
  EXPECT_EQ(116444736000000000LL, plat::timeFromUnix(0));
  EXPECT_EQ(0, plat::timeFromUnix(-11644473600LL));
  // INT64_MAX / 1000 seconds times 10,000,000 ticks per second is far past the int64 range, so the
  // result clamps instead of wrapping.
  EXPECT_EQ(INT64_MAX, plat::timeFromUnix(INT64_MAX / 1000));
  EXPECT_EQ(INT64_MIN, plat::timeFromUnix(INT64_MIN / 1000));
  // 7 microseconds are 70 ticks, and 799 nanoseconds truncate to 7 ticks.
  EXPECT_EQ(plat::timeFromUnix(5) + 70, plat::timeFromTimeval(5, 7));
  EXPECT_EQ(plat::timeFromUnix(5) + 7, plat::timeFromTimespec(5, 799));
  EXPECT_EQ(INT64_MAX, plat::timeFromTimeval(922337203685LL, 999999));
  // The seconds times 10,000,000 plus UnixEpochTicks come to -9,223,372,036,860,000,000 ticks,
  // less 10 ticks for the -1000 ns. That is below INT64_MIN (-9,223,372,036,854,775,808), so the
  // result clamps.
  EXPECT_EQ(INT64_MIN, plat::timeFromTimespec(-922337203686LL - 11644473600LL, -1000));
}

// 15 ticks are 1.5 µs and floor to 1 µs. One tick before the epoch floors to second -1 with
// 999,999 µs, never to second 0 with a negative µs.
TEST(Time, TimevalRoundsTowardMinusInfinity) {
  struct Case {
    int64_t ticks;
    long sec, usec;
  } cases[] = {
      {plat::UnixEpochTicks, 0, 0},
      {plat::UnixEpochTicks + 15, 0, 1},
      {plat::UnixEpochTicks - 1, -1, 999999},
      {plat::UnixEpochTicks - TicksPerSecond, -1, 0},
      {0, -11644473600L, 0},
  };
  for (const Case& c : cases) {
    struct timeval tv = plat::timeToTimeval(c.ticks);
    EXPECT_EQ(c.sec, (long)tv.tv_sec) << c.ticks;
    EXPECT_EQ(c.usec, (long)tv.tv_usec) << c.ticks;
  }
}

TEST(Time, NowIsTheWallClock) {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // The wall clock is read after gettimeofday, so the difference is never negative. The 5-second
  // bound only allows for a slow machine.
  int64_t diff = plat::timeNow() - plat::timeFromTimeval(tv.tv_sec, tv.tv_usec);
  EXPECT_GE(diff, 0);
  EXPECT_LT(diff, 5 * TicksPerSecond);
}

// 1900 is not a leap year because a century must divide by 400. 2000 and -400 do divide by 400.
// Second 60 passes, and 61 is refused.
TEST(Time, CivilDatesFollowTheCalendar) {
  struct Case {
    int y, mo, d, h, mi, s;
    bool valid;
  } cases[] = {
      {2024, 2, 29, 0, 0, 0, true},    {2023, 2, 29, 0, 0, 0, false},
      {1900, 2, 29, 0, 0, 0, false},   {2000, 2, 29, 0, 0, 0, true},
      {2021, 4, 31, 0, 0, 0, false},   {2021, 12, 31, 23, 59, 60, true},
      {2021, 13, 1, 0, 0, 0, false},   {2021, 0, 1, 0, 0, 0, false},
      {2021, 1, 0, 0, 0, 0, false},    {2021, 1, 1, 24, 0, 0, false},
      {2021, 1, 1, 0, 60, 0, false},   {2021, 1, 1, 0, 0, 61, false},
      {2021, 1, 1, -1, 0, 0, false},   {-400, 2, 29, 0, 0, 0, true},
      {1000001, 1, 1, 0, 0, 0, false}, {-1000001, 1, 1, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    int64_t ticks;
    EXPECT_EQ(c.valid, plat::isValidDate(c.y, c.mo, c.d, c.h, c.mi, c.s))
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    EXPECT_EQ(c.valid, plat::timeFromCivil(ticks, c.y, c.mo, c.d, c.h, c.mi, c.s))
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  }
  // Valid, but beyond the int64 range of ticks.
  int64_t ticks;
  // A million years is about 3.2e20 ticks, well past INT64_MAX (about 9.2e18). So the date passes
  // the field checks but fails the conversion.
  EXPECT_TRUE(plat::isValidDate(1000000, 1, 1, 0, 0, 0));
  EXPECT_FALSE(plat::timeFromCivil(ticks, 1000000, 1, 1, 0, 0, 0));
  EXPECT_FALSE(plat::timeFromCivil(ticks, -1000000, 1, 1, 0, 0, 0));

  EXPECT_EQ(0, utc(1601, 1, 1));
  EXPECT_EQ(plat::UnixEpochTicks, utc(1970, 1, 1));
  EXPECT_EQ(utc(2022, 1, 1), utc(2021, 12, 31, 23, 59, 60));
  // The last day of 1600 starts one day before tick 0, so wall ticks before 1601 are negative.
  EXPECT_EQ(-plat::TicksPerDay, utc(1600, 12, 31));
}

TEST(Time, MakeTimeNamesTheInvalidDate) {
  try {
    plat::makeTime(2023, 2, 29, 1, 2, 3);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("invalid date (2023-02-29T01:02:03)", e.str());
  }
  struct tm tm = {};
  // tm_year 121 and tm_mon 5 are 2021 and June, because timeFromTm adds 1900 and 1.
  tm.tm_year = 121;
  tm.tm_mon = 5;
  tm.tm_mday = 1;
  tm.tm_hour = 10;
  EXPECT_EQ(utc(2021, 6, 1, 10), plat::timeFromTm(tm));
  tm.tm_mon = 12;
  EXPECT_THROW(plat::timeFromTm(tm), plat::Exception);
  tm.tm_mon = 0;
  // Adding 1900 to this year would pass INT_MAX, so timeFromTm must fail instead of overflowing.
  tm.tm_year = 2147483000;
  EXPECT_THROW(plat::timeFromTm(tm), plat::Exception);
  tm.tm_year = 121;
  tm.tm_mon = INT_MAX;  // the month number must not overflow
  EXPECT_THROW(plat::timeFromTm(tm), plat::Exception);
}

TEST(Time, UtcBreakdownMatchesTheCLibrary) {
  // Every 7919th hour over roughly 400 years either side of 1970.
  for (int64_t secs = -12700000000LL; secs < 12700000000LL; secs += 7919 * 3600 + 17) {
    time_t t = (time_t)secs;
    struct tm want, got;
    gmtime_r(&t, &want);
    plat::timeToTmUtc(got, plat::timeFromUnix(secs));
    ASSERT_EQ(want.tm_year, got.tm_year) << secs;
    ASSERT_EQ(want.tm_mon, got.tm_mon) << secs;
    ASSERT_EQ(want.tm_mday, got.tm_mday) << secs;
    ASSERT_EQ(want.tm_hour, got.tm_hour) << secs;
    ASSERT_EQ(want.tm_min, got.tm_min) << secs;
    ASSERT_EQ(want.tm_sec, got.tm_sec) << secs;
    ASSERT_EQ(want.tm_wday, got.tm_wday) << secs;
    ASSERT_EQ(want.tm_yday, got.tm_yday) << secs;
    // Round trip: the breakdown read back through timeFromTm gives the starting ticks.
    ASSERT_EQ(plat::timeFromUnix(secs), plat::timeFromTm(got)) << secs;
  }
}

TEST(Time, UtcBreakdownBefore1601FloorsTheTicks) {
  struct tm tm;
  // Negative ticks floor to the earlier second, giving 23:59:59 and not 00:00:00.
  plat::timeToTmUtc(tm, -1);  // one tick before 1601-01-01
  EXPECT_EQ(1600 - 1900, tm.tm_year);
  EXPECT_EQ(11, tm.tm_mon);
  EXPECT_EQ(31, tm.tm_mday);
  EXPECT_EQ(23, tm.tm_hour);
  EXPECT_EQ(59, tm.tm_min);
  EXPECT_EQ(59, tm.tm_sec);
  EXPECT_EQ(0, tm.tm_wday);    // Sunday
  // tm_yday counts from 0, so 365 is the 366th day of the leap year 1600.
  EXPECT_EQ(365, tm.tm_yday);  // 1600 is a leap year
  EXPECT_EQ(0, tm.tm_isdst);
  EXPECT_EQ(0, tm.tm_gmtoff);
  EXPECT_STREQ("UTC", tm.tm_zone);
  // The milliseconds floor too: tick -1 is 999.9999 ms into the last second, so they print as
  // .999.
  EXPECT_EQ("1600-12-31T23:59:59.999Z", isoUtc(-1, true));
  EXPECT_EQ("0001-01-01T00:00:00.000Z", isoUtc(utc(1, 1, 1), true));

  // The extremes of the tick range break down without overflow.
  plat::timeToTmUtc(tm, INT64_MIN);
  // INT64_MIN ticks are about 29,228 years before 1601, and INT64_MAX ticks are about 29,227 years
  // after it.
  EXPECT_EQ(-27627 - 1900, tm.tm_year);
  plat::timeToTmUtc(tm, INT64_MAX);
  EXPECT_EQ(30828 - 1900, tm.tm_year);
}

TEST(Time, IsoTextParses) {
  const int64_t base = utc(2021, 6, 1, 10);
  struct Case {
    const char* text;
    int64_t ticks;
  } cases[] = {
      {"2021-06-01T10:00:00Z", base},
      {"2021-06-01T10:00:00.5Z", base + 5000000},
      {"2021-06-01T10:00:00.0000001Z", base + 1},
      {"2021-06-01T10:00:00.123456789012Z", base + 1234567},
      {"2021-06-01T10:00:00.999999999999Z", base + 9999999},
      {"2021-06-01T12:00:00+02:00", base},
      {"2021-06-01T15:30:00+0530", base},
      {"2021-06-01T15:00:00+05", base},
      {"2021-06-01T06:30:00-03:30", base},
      {"2021-06-01T10:00:00+00:00", base},
      {"2021-06-01T10:00:00.25-01", base + 2500000 + 3600 * TicksPerSecond},
      {"2021-06-01T09:59:60Z", base},
      {"0002021-006-001T10:00:00Z", base},
      {"2024-02-29T00:00:00Z", utc(2024, 2, 29)},
      {"0001-01-01T00:00:00Z", utc(1, 1, 1)},
      {"9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    int64_t ticks = 0;
    EXPECT_TRUE(plat::parseIsoTime(ticks, c.text)) << c.text;
    EXPECT_EQ(c.ticks, ticks) << c.text;
  }
  EXPECT_EQ(base, plat::parseIsoTimeOrThrow("2021-06-01T10:00:00Z"));
}

TEST(Time, IsoTextRefusesMalformedInput) {
  const char* bad[] = {
      "2021-06-01T10:00:00",                // no zone
      "2021-06-01T10:00Z",                  // no seconds
      "2021-06-01T10:00:00-00:00",          // unknown zone
      "2021-06-01T10:00:00-0000",
      "2021-06-01T10:00:00-00",
      "0000-01-01T00:00:00Z",               // year 0
      "10000-01-01T00:00:00Z",              // year beyond 9999
      "2023-02-29T00:00:00Z",               // no such day
      "2021-06-01T24:00:00Z",
      "2021-06-01T1:00:00Z",                // hour of one digit
      "2021-06-01T10:0:00Z",
      "2021-06-01T10:00:0Z",
      "2021-06-01T10:00:000Z",
      "2021-06-01T10:00:00ZZ",              // text after 'Z'
      "2021-06-01T10:00:00+5:30",
      "2021-06-01T10:00:00+05:3",
      "2021-06-01T10:00:00+053",
      "2021-06-01T10:00:00+05:30x",
      "2021-06-01T10:00:00+",
      "2021-06-01T10:00:00+ab",
      "2021-06-01T10:00:00.Z",              // empty fraction
      "2021-06-01T10:00:00.1234567890123Z", // 13 digits
      "2021-06-01T10:00:00.5",              // fraction without zone
      "2021-06-01T10:00:00.5aZ",
      "2021-06-01 10:00:00Z",
      "2021-6a-01T10:00:00Z",
      "-2021-06-01T10:00:00Z",
      "+2021-06-01T10:00:00Z",
      "2021-06-01T+1:00:00Z",
      "99999999999-06-01T10:00:00Z",
      "",
  };
  for (const char* text : bad) {
    int64_t ticks;
    EXPECT_FALSE(plat::parseIsoTime(ticks, text)) << text;
  }
  int64_t ticks;
  // A null text is refused and does not crash.
  EXPECT_FALSE(plat::parseIsoTime(ticks, nullptr));
  try {
    plat::parseIsoTimeOrThrow("2021-06-01T10:00:00");
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    // The message repeats the input text.
    EXPECT_STREQ("invalid date (2021-06-01T10:00:00)", e.str());
  }
}

TEST(Time, IsoTextFormats) {
  EXPECT_EQ("1970-01-01T00:00:00.000Z", isoUtc(plat::timeFromUnix(0), true));
  EXPECT_EQ("1970-01-01T00:00:00Z", isoUtc(plat::timeFromUnix(0), false));
  // 1,239,999 ticks are 123.9999 ms, which truncate to .123.
  EXPECT_EQ("2021-06-01T10:00:00.123Z", isoUtc(utc(2021, 6, 1, 10) + 1239999, true));

  // The text is replaced, not appended to.
  plat::DString text("old");
  struct tm tm;
  plat::timeToTmUtc(tm, utc(999, 3, 4, 5, 6, 7));
  EXPECT_TRUE(plat::formatIsoTime(text, tm, 0, false));
  EXPECT_STREQ("0999-03-04T05:06:07", text.str());

  // 2147481748 + 1900 is INT_MAX + 1, one year beyond what the format can hold. The next case,
  // 2147481747, ends at exactly INT_MAX and still formats.
  tm.tm_year = 2147481748;
  EXPECT_FALSE(plat::formatIsoTime(text, tm, 0, true));
  EXPECT_STREQ("<date error>", text.str());
  tm.tm_year = 2147481747;
  EXPECT_TRUE(plat::formatIsoTime(text, tm, 0, false));
  EXPECT_STREQ("2147483647-03-04T05:06:07", text.str());
}

TEST(Time, IsoTextWithOffsetOfTheLocalZone) {
  // A POSIX zone rule needs no zone database: UTC-5, summer time UTC-4.
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  struct Case {
    int64_t ticks;
    const char* text;
  } cases[] = {
      {utc(2021, 6, 1, 12), "2021-06-01T08:00:00-04:00"},
      {utc(2021, 1, 1, 2, 30) + 42 * plat::TicksPerMs, "2020-12-31T21:30:00.042-05:00"},
  };
  for (const Case& c : cases) {
    struct tm tm;
    plat::timeToTmLocal(tm, c.ticks);
    // The expected text decides whether milliseconds are asked for.
    bool millis = strchr(c.text, '.') != nullptr;
    EXPECT_STREQ(c.text, plat::formatIsoTimeWithOffset(tm, c.ticks, millis).str());
  }

  // Zones ahead of UTC, with minutes, and a time far in the past.
  struct tm tm;
  int64_t t = utc(1200, 3, 1, 12);
  // Breaking down t plus 5h45m as UTC and passing t makes the offset (tm read as UTC minus ticks)
  // +5:45. This needs no zone data, and year 1200 is also a negative tick count.
  plat::timeToTmUtc(tm, t + (5 * 3600 + 45 * 60) * TicksPerSecond);
  EXPECT_STREQ("1200-03-01T17:45:00+05:45", plat::formatIsoTimeWithOffset(tm, t, false).str());
  plat::timeToTmUtc(tm, t);
  EXPECT_STREQ("1200-03-01T12:00:00+00:00", plat::formatIsoTimeWithOffset(tm, t, false).str());

  tm.tm_year = 2147481748;
  EXPECT_STREQ("<date error>", plat::formatIsoTimeWithOffset(tm, t, false).str());
}

TEST(TimeDeathTest, OffsetOfHugeFieldsIsFatalWithoutOverflow) {
  struct tm tm;
  plat::timeToTmUtc(tm, utc(2021, 6, 1));
  // INT_MAX minutes puts the offset thousands of years away. The function must reach its assertion
  // without integer overflow on the way.
  tm.tm_min = INT_MAX;
  EXPECT_DEATH(plat::formatIsoTimeWithOffset(tm, utc(2021, 6, 1), false),
               "Assertion 'offSecs < 365\\*86400 && offSecs > -365\\*86400' failed");
}

TEST(TimeDeathTest, OffsetOfAYearOrMoreIsFatal) {
  struct tm tm;
  plat::timeToTmUtc(tm, utc(2022, 6, 1));
  // A tm exactly one year ahead gives an offset of 365 days, which fails the strict bound. The
  // regex also checks that the failure names the source file.
  EXPECT_DEATH(plat::formatIsoTimeWithOffset(tm, utc(2021, 6, 1), false),
               "Assertion 'offSecs < 365\\*86400 && offSecs > -365\\*86400' failed at "
               "tqcore/base/plat/Time:");
}

TEST(Time, FormatTimeWritesFourDigitYears) {
  struct tm tm;
  plat::timeToTmUtc(tm, utc(2021, 6, 1, 10, 2, 3));
  struct Case {
    const char* format;
    const char* text;
  } cases[] = {
      {"%a, %d %b %Y %H:%M:%S GMT", "Tue, 01 Jun 2021 10:02:03 GMT"},
      {"%Y-%m-%dT%H:%M:%S", "2021-06-01T10:02:03"},
      {"%%Y %Y%%", "%Y 2021%"},
  };
  for (const Case& c : cases) {
    plat::DString text;
    EXPECT_TRUE(plat::formatTime(text, c.format, tm)) << c.format;
    EXPECT_STREQ(c.text, text.str()) << c.format;
  }

  // Appends; years below 1000 keep four digits.
  plat::DString text("at ");
  plat::timeToTmUtc(tm, utc(87, 1, 2));
  EXPECT_TRUE(plat::formatTime(text, "%Y/%m", tm));
  // The text is appended to, unlike formatIsoTime, and year 87 is padded to "0087".
  EXPECT_STREQ("at 0087/01", text.str());
}

TEST(Time, FormatTimeErrors) {
  struct tm tm;
  plat::timeToTmUtc(tm, utc(2021, 6, 1));
  std::string longFormat(2047, 'x');
  plat::DString text("keep ");
  // 2047 bytes of result are the most accepted.
  EXPECT_TRUE(plat::formatTime(text, longFormat.c_str(), tm));
  EXPECT_EQ(5 + 2047, text.length());

  longFormat += "x";
  text.clear();
  text.append("lost ");
  // One byte more fails, and the prefix that was already in the text is lost as well.
  EXPECT_FALSE(plat::formatTime(text, longFormat.c_str(), tm));
  EXPECT_STREQ("<date error>", text.str());

  text.clear();
  // An empty format gives an empty result, which counts as an error.
  EXPECT_FALSE(plat::formatTime(text, "", tm));
  EXPECT_STREQ("<date error>", text.str());

  tm.tm_year = 2147481748;
  text.clear();
  EXPECT_FALSE(plat::formatTime(text, "%m", tm));
  EXPECT_STREQ("<date error>", text.str());
}

TEST(Time, MonthDayYear) {
  struct Case {
    const char* text;
    bool ok;
    int y, mo, d;
  } cases[] = {
      {"Feb 29 2024", true, 2024, 2, 29},
      {"Dec  1 1", true, 1, 12, 1},
      {"Jan 31 9999", true, 9999, 1, 31},
      {"jan 1 2020", false, 0, 0, 0},
      {"January 1 2020", false, 0, 0, 0},
      {"Jan 0 2020", false, 0, 0, 0},
      {"Jan 32 2020", false, 0, 0, 0},
      {"Jan 1 0", false, 0, 0, 0},
      {"Jan 1 10000", false, 0, 0, 0},
      {"Jan 1x 2020", false, 0, 0, 0},
      {"Jan 1", false, 0, 0, 0},
      {"Jan 1 2020 x", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int y = 0, mo = 0, d = 0;
    EXPECT_EQ(c.ok, plat::parseMonthDayYear(c.text, y, mo, d)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.y, y) << c.text;
      EXPECT_EQ(c.mo, mo) << c.text;
      EXPECT_EQ(c.d, d) << c.text;
    }
  }
}

TEST(Time, MonotonicClockNeverGoesBackwards) {
  // Starting at true proves that monotonicNow writes false.
  bool jumped = true;
  int64_t last = plat::monotonicNow(-1, &jumped);
  EXPECT_FALSE(jumped);
  EXPECT_GE(last, 0);
  // 100,000 back-to-back reads must never decrease.
  for (int i = 0; i < 100000; ++i) {
    int64_t now = plat::monotonicNow();
    ASSERT_GE(now, last);
    last = now;
  }
  plat::sleepMs(2);
  EXPECT_GE(plat::monotonicNow() - last, 2 * plat::TicksPerMs);
}

int64_t fakeClockNow = 0;
int64_t fakeClock(int64_t limit, bool* jumpedOut) {
  // Reports a jump when a limit is given and the fake time is past it, as a clock would.
  if (jumpedOut) *jumpedOut = limit >= 0 && fakeClockNow > limit;
  return fakeClockNow;
}

TEST(Time, MonotonicClockOverride) {
  fakeClockNow = 12345;
  // Expects no override to be installed when this test starts.
  EXPECT_EQ(nullptr, plat::setMonotonicClockOverride(fakeClock));
  bool jumped;
  // 12,345 exceeds the limit of 100, so the fake clock reports a jump.
  EXPECT_EQ(12345, plat::monotonicNow(100, &jumped));
  EXPECT_TRUE(jumped);
  // sleepMs keeps to the real clock while the override stands still.
  plat::sleepMs(1);
  EXPECT_EQ(fakeClock, plat::setMonotonicClockOverride(nullptr));
  EXPECT_NE(12345, plat::monotonicNow());
}

void onAlarm(int) {}

TEST(Time, SleepIsNotCutShortBySignals) {
  struct sigaction sa = {};
  // Every 10 ms SIGALRM interrupts the wait during the 60 ms sleep. The elapsed time must still
  // reach 60 ms, so sleepMs has to resume after each interruption.
  sa.sa_handler = onAlarm;  // no SA_RESTART: select returns EINTR
  sigaction(SIGALRM, &sa, nullptr);
  struct itimerval it = {};
  it.it_value.tv_usec = 10000;
  it.it_interval.tv_usec = 10000;
  setitimer(ITIMER_REAL, &it, nullptr);

  int64_t start = plat::monotonicNow();
  plat::sleepMs(60);
  int64_t elapsed = plat::monotonicNow() - start;

  // The interval timer is stopped before the checks, so later tests do not receive SIGALRM.
  it = {};
  setitimer(ITIMER_REAL, &it, nullptr);
  EXPECT_GE(elapsed, 60 * plat::TicksPerMs);
  EXPECT_LT(elapsed, 5000 * plat::TicksPerMs);
}

}  // namespace
