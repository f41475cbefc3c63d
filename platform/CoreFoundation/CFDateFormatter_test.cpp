/*
 * Tests the date formatter's per-language patterns, pattern replacement and quoting, and zone
 * lookup by name. An instant is composed through the calendar, then formatted in a fixed +01:00
 * zone. Each case builds and releases its own locale, formatter and zone.
 */
#include "CoreFoundation/CFDateFormatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "CoreFoundation/CFCalendar.h"

namespace {

std::string text(CFStringRef s) {
  char buf[256];
  // Expects the text to convert into the 256-byte buffer.
  EXPECT_TRUE(CFStringGetCString(s, buf, sizeof(buf), kCFStringEncodingUTF8));
  return buf;
}

// 2026-03-05 14:07:09 at offset +01:00, composed as the loc layer does.
CFAbsoluteTime sampleTime() {
  CFCalendarRef cal = CFCalendarCreateWithIdentifier(nullptr, kCFGregorianCalendar);
  CFTimeZoneRef gmt = CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 0);
  // Composing in GMT and then subtracting 3600 seconds yields the instant whose wall time at
  // +01:00 is the given fields.
  CFCalendarSetTimeZone(cal, gmt);
  CFAbsoluteTime at = 0;
  EXPECT_TRUE(CFCalendarComposeAbsoluteTime(cal, &at, "yMdHms", 2026, 3, 5, 14, 7, 9));
  EXPECT_TRUE(CFCalendarAddComponents(cal, &at, 0, "s", -3600));
  CFRelease(gmt);
  CFRelease(cal);
  return at;
}

std::string format(const char* locale, CFDateFormatterStyle date, CFDateFormatterStyle time, CFAbsoluteTime at) {
  CFStringRef id = CFStringCreateWithCString(nullptr, locale, kCFStringEncodingUTF8);
  CFLocaleRef loc = CFLocaleCreate(nullptr, id);
  CFDateFormatterRef f = CFDateFormatterCreate(nullptr, loc, date, time);
  // The formatter zone is fixed at +3600, so the rendered hour is 14 again, matching the composed
  // fields.
  CFTimeZoneRef zone = CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 3600);
  CFDateFormatterSetProperty(f, kCFDateFormatterTimeZone, zone);
  CFStringRef s = CFDateFormatterCreateStringWithAbsoluteTime(nullptr, f, at);
  std::string result = text(s);
  // Releases every object the helper created, including the result string.
  for (CFTypeRef o : {(CFTypeRef)s, (CFTypeRef)zone, (CFTypeRef)f, (CFTypeRef)loc, (CFTypeRef)id}) CFRelease(o);
  return result;
}

TEST(CFDateFormatter, PatternsPerLanguageAndStyle) {
  CFAbsoluteTime at = sampleTime();
  EXPECT_DOUBLE_EQ(at, 794408829.0);  // 2026-03-05T13:07:09Z
  struct Case {
    const char* locale;
    CFDateFormatterStyle date, time;
    const char* want;
  } cases[] = {
      {"en_US", 1, 1, "3/5/26, 2:07 PM"},
      {"en_US", 2, 0, "Mar 5, 2026"},
      {"en_US", 3, 3, "March 5, 2026 at 2:07:09 PM GMT+0100"},
      {"de_DE", 1, 2, "05.03.26, 14:07:09"},
      {"de_AT", 3, 0, "5. März 2026"},
      {"es_ES", 3, 0, "5 de marzo de 2026"},
      {"fr_FR", 2, 1, "5 mars 2026 14:07"},
      {"pt_BR", 0, 1, "14:07"},
      {"pt_BR", 2, 0, "5 de mar de 2026"},
      {"ja_JP", 1, 0, "3/5/26"},  // other languages take the English patterns
      {"en_US", 0, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.locale, c.date, c.time, at), c.want) << c.locale;
  // A style above 4 is rejected with null.
  EXPECT_EQ(CFDateFormatterCreate(nullptr, nullptr, 5, 0), nullptr);
}

TEST(CFDateFormatter, PatternsCanBeReadAndReplaced) {
  // A null locale gives the English short date pattern.
  CFDateFormatterRef f = CFDateFormatterCreate(nullptr, nullptr, 1, 0);
  EXPECT_EQ(text(CFDateFormatterGetFormat(f)), "M/d/yy");
  // The quoted T is literal text, and 'o''clock' renders as o'clock because a doubled quote inside
  // quotes stands for one quote.
  CFDateFormatterSetFormat(f, CFSTR("yyyy-MM-dd'T'HH:mm 'o''clock' z"));
  // A zone named UTC still renders its z field as GMT, as the expected text shows.
  CFTimeZoneRef gmt = CFTimeZoneCreateWithName(nullptr, CFSTR("UTC"), true);
  CFDateFormatterSetProperty(f, kCFDateFormatterTimeZone, gmt);
  // The extra half second makes the time fractional and negative, so the renderer's floor moves it
  // to the earlier second and its negative day division is exercised.
  CFStringRef s = CFDateFormatterCreateStringWithAbsoluteTime(nullptr, f, -31622400.0 - 0.5);  // before 2000
  EXPECT_EQ(text(s), "1999-12-31T23:59 o'clock GMT");
  CFRelease(s);
  CFRelease(gmt);
  CFRelease(f);
}

TEST(CFTimeZone, NamesKnownHere) {
  // Fixes the process's local zone for this test; the setting stays in place for later tests in
  // the same process. CET and Europe/Berlin are expected to report the summer offset 7200, while
  // the GMT offset forms stay fixed.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  CFAbsoluteTime summer = 805000000.0;  // July 2026
  struct Case {
    const char* name;
    bool known;
    double offset;
  } cases[] = {
      {"GMT", true, 0}, {"UTC", true, 0}, {"GMT+0530", true, 19800}, {"GMT-03:00", true, -10800},
      {"CET", true, 7200}, {"Europe/Berlin", true, 7200}, {"PST", false, 0}, {"GMT+99", false, 0},
  };
  for (const Case& c : cases) {
    CFStringRef name = CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8);
    CFTimeZoneRef tz = CFTimeZoneCreateWithName(nullptr, name, true);
    // Names that are not recognised give null rather than a zone.
    EXPECT_EQ(tz != nullptr, c.known) << c.name;
    if (tz) {
      EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(tz, summer), c.offset) << c.name;
      CFRelease(tz);
    }
    CFRelease(name);
  }
}

}  // namespace
