/*
 * Tests the date and time texts. Styles are checked per locale, including a zone name the
 * formatter does not know. The cache follows the thread's locale and leaves out unchanged on
 * failure. Other tests cover the thread's OS locale and locale text, and the relative day texts
 * around today.
 */
#include "tqcore/base/loc/DateTimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/plat/Exception.h"

namespace {

// Every test reads local dates in one fixed zone.
const bool zoneFixed = [] {
  // Runs during static initialisation, before any test; tzset makes localtime_r and mktime read
  // the new TZ.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  return true;
}();

// A broken-down time with its own offset and zone name.
struct tm brokenDown(int year, int month, int day, int hour, int minute, int second, long offset,
                     const char* zone) {
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // The formatter reads the offset and zone name from these two fields.
  tm.tm_gmtoff = offset;
  tm.tm_zone = zone;
  return tm;
}

// The local broken-down time of today's noon moved by days.
struct tm noonPlusDays(int days) {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  tm.tm_hour = 12;
  tm.tm_min = tm.tm_sec = 0;
  // The day may run past the month end. mktime normalises it and, with tm_isdst -1, chooses
  // daylight saving itself. Noon keeps the date stable across an hour's shift.
  tm.tm_mday += days;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  // Reads the normalised time back, including its tm_gmtoff and tm_zone.
  localtime_r(&t, &tm);
  return tm;
}

TEST(DateTimeText, StylesPerLocale) {
  ASSERT_TRUE(zoneFixed);
  struct tm winter = brokenDown(2026, 3, 5, 14, 7, 9, 3600, "CET");
  struct tm india = brokenDown(2026, 3, 5, 18, 37, 9, 19800, "IST");
  struct Case {
    const char* locale;
    int date, time;
    const struct tm* tm;
    const char* want;
  } cases[] = {
      {"en_US", 0, 0, &winter, "3/5/26, 2:07 PM"},
      {"en_US", 1, 3, &winter, "Mar 5, 2026"},
      {"en_US", 3, 2, &winter, "2:07:09 PM CET"},
      {"en_US", 3, 2, &india, "6:37:09 PM GMT+0530"},  // a zone unknown here: its offset
      {"de_DE", 0, 0, &winter, "05.03.26, 14:07"},
      {"fr_FR", 2, 3, &winter, "5 mars 2026"},
      {"es_ES", 0, 3, &winter, "5/3/26"},
      {"pt_BR", 3, 1, &winter, "14:07:09"},
      {"en_US", 3, 3, &winter, "<date error>"},
      {"en_US", 4, 0, &winter, "<date error>"},
      {"en_US", 0, -1, &winter, "<date error>"},
  };
  // (3,3), (4,0) and (0,-1) fail format's style checks, so each gives "<date error>".
  for (const Case& c : cases) {
    loc::LocaleSetter setter(c.locale);
    EXPECT_STREQ(loc::formatDateTime(c.date, c.time, *c.tm).str(), c.want) << c.locale << " " << c.date << c.time;
  }
}

TEST(DateTimeText, TheCacheFollowsTheThreadsLocale) {
  struct tm winter = brokenDown(2026, 3, 5, 14, 7, 9, 3600, "CET");
  {
    loc::LocaleSetter german("de_DE");
    EXPECT_STREQ(loc::formatDateTime(2, 3, winter).str(), "5. März 2026");
  }
  // No named setter and no language selection: the first locale is en_US.
  EXPECT_STREQ(loc::formatDateTime(2, 3, winter).str(), "March 5, 2026");
  plat::String out("kept");
  // Both parts StyleNone make format return false before out is assigned.
  EXPECT_FALSE(loc::cfFormatDateTime(out, 3, 3, winter));
  EXPECT_STREQ(out.str(), "kept");
}

TEST(DateTimeText, CurrentLocaleOfTheThread) {
  // With no setter on this thread, the OS locale is "C" with codeset class 0.
  EXPECT_STREQ(loc::currentOsLocale().name.c_str(), "C");
  EXPECT_EQ(loc::currentOsLocale().codesetClass, 0);
  {
    loc::LocaleSetter outer("fr_FR:de");
    loc::LocaleSetter inner(nullptr);  // unnamed: the outer name stays in force
    EXPECT_STREQ(loc::currentLocaleText().str(), "fr_FR:de");
    EXPECT_EQ(loc::currentOsLocale().name, inner.getName());
  }
  EXPECT_TRUE(loc::currentLocaleText().isNull());  // no language selected in this process
}

TEST(DateTimeText, RelativeDays) {
  loc::LocaleSetter english("en_US");
  struct tm today = noonPlusDays(0);
  today.tm_hour = 9;
  today.tm_min = 5;
  EXPECT_STREQ(loc::relativeDayText(today).str(), "9:05 AM");
  EXPECT_STREQ(loc::relativeDayText(noonPlusDays(-1)).str(), "yesterday");
  EXPECT_STREQ(loc::relativeDayText(noonPlusDays(1)).str(), "tomorrow");
  struct tm later = noonPlusDays(2);
  char want[32];
  // The expected short English date, M/D/YY, is built from the fields, so it follows the current
  // date.
  snprintf(want, sizeof(want), "%d/%d/%02d", later.tm_mon + 1, later.tm_mday, later.tm_year % 100);
  EXPECT_STREQ(loc::relativeDayText(later).str(), want);
  {
    loc::LocaleSetter french("fr_FR");
    EXPECT_STREQ(loc::relativeDayText(noonPlusDays(-1)).str(), "hier");
  }
  // February 30 fails in makeTime inside relativeDayText, which throws before the formatter runs.
  struct tm bad = brokenDown(2026, 2, 30, 0, 0, 0, 0, "UTC");
  try {
    loc::relativeDayText(bad);
    ADD_FAILURE() << "an invalid date was accepted";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.str(), "invalid date (2026-02-30T00:00:00)");
  }
}

}  // namespace
