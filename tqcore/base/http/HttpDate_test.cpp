#include "tqcore/base/http/HttpDate.h"

#include <gtest/gtest.h>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"

namespace http {
namespace {

TEST(HttpDate, ThreeFormsOfOneInstant) {
  int64_t expected = plat::makeTime(1994, 11, 6, 8, 49, 37);
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994"}) {
    int64_t ticks = 0;
    EXPECT_TRUE(tryParseHttpDate(text, ticks)) << text;
    EXPECT_EQ(ticks, expected) << text;
  }
  EXPECT_EQ(parseHttpDate("Thu, 01 Jan 2037 00:00:00 GMT"), plat::makeTime(2037, 1, 1, 0, 0, 0));
  EXPECT_EQ(parseHttpDate("Mon Dec 31 23:59:59 2040"), plat::makeTime(2040, 12, 31, 23, 59, 59));
}

TEST(HttpDate, RefusesWhatDoesNotWriteBackTheSame) {
  for (const char* text : {
           "Mon, 06 Nov 1994 08:49:37 GMT",   // wrong weekday
           "Sun, 6 Nov 1994 08:49:37 GMT",    // day without its zero
           "Sun, 06 Nov 1994 08:49:37 UTC",   // other zone
           "Sun, 06 nov 1994 08:49:37 GMT",   // month case
           "Sun,  06 Nov 1994 08:49:37 GMT",  // extra blank
           "Sun, 06 Nov 1994 8:49:37 GMT",    // hour without its zero
           "Sun, 31 Nov 1994 08:49:37 GMT",   // no such day
           "Sun, 06 Nov 1994 24:00:00 GMT",   // no such hour
           "Sun, 06 Nov 1994 08:49:60 GMT",   // leap second
           "Sun, 06 Nov 19x4 08:49:37 GMT",
           "Sunday, 06-Nov-1994 08:49:37 GMT",  // four-digit year in RFC 850
           "Tuesday, 06-Nov-24 08:49:37 GMT",   // 2024 read as 1924, a Thursday
           "Sun Nov 6 08:49:37 1994",           // asctime day is space-padded
           "Sun Nov  6 08:49:37 1994 ",
           "", "GMT", ", -", "Sun Nov  6 08:49:37 99999999999",
       }) {
    int64_t ticks = 7;
    EXPECT_FALSE(tryParseHttpDate(text, ticks)) << text;
    EXPECT_EQ(ticks, 7);
  }
  try {
    parseHttpDate("yesterday");
    FAIL();
  } catch (plat::Exception& e) {
    EXPECT_STREQ(e.str(), "invalid HTTP date (yesterday)");
  }
}

TEST(HttpDate, TwoDigitYearsAreTheNineteenHundreds) {
  // 6 Nov 1924 was a Thursday: the RFC 850 form of it parses as 1924.
  EXPECT_EQ(parseHttpDate("Thursday, 06-Nov-24 08:49:37 GMT"),
            plat::makeTime(1924, 11, 6, 8, 49, 37));
}

}  // namespace
}  // namespace http
