#include "libs/hostedremoteaccess/CapsRetry.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Time.h"

namespace hostedremoteaccess {
namespace {

// The RFC 1123 form of ticks (whole seconds).
std::string httpDate(int64_t ticks) {
  struct tm tm;
  plat::timeToTmUtc(tm, ticks);
  plat::DString text;
  EXPECT_TRUE(plat::formatTime(text, "%a, %d %b %Y %H:%M:%S GMT", tm));
  return text.str();
}

const int64_t Server = plat::makeTime(2026, 12, 13, 10, 0, 0);

TEST(CapsRetry, RetryAfterSecondsAndBadTexts) {
  struct Case {
    const char* header;
    int ms;
  } cases[] = {
      {nullptr, -1}, {"0", 0},         {"1", 1000},      {"120", 120000}, {"2147483", 2147483000},
      {"2147484", INT_MAX},           {"99999999", INT_MAX}, {"-5", -1},     {"soon", -1},
      {"12x", -1},   {"", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.ms, retryAfterMs(c.header, 0, Server)) << (c.header ? c.header : "(null)");
}

TEST(CapsRetry, RetryAfterDateOnTheServersClock) {
  // The local clock runs an hour and 0.4 s ahead of the server's.
  int64_t now = Server + 3600 * plat::TicksPerSecond + 4000000;
  int64_t skew = clockSkew(httpDate(Server).c_str(), now);
  EXPECT_EQ(3600 * plat::TicksPerSecond, skew);
  std::string later = httpDate(Server + 30 * plat::TicksPerSecond);
  EXPECT_EQ(29600, retryAfterMs(later.c_str(), skew, now));
  // A remainder below one millisecond rounds up.
  EXPECT_EQ(29601, retryAfterMs(later.c_str(), skew, now - 1));
  // Without the skew the date lies an hour in the past: no wait.
  EXPECT_EQ(0, retryAfterMs(later.c_str(), 0, now));
  // A local clock behind the server's.
  int64_t behind = Server - 10 * plat::TicksPerSecond;
  EXPECT_EQ(30000, retryAfterMs(later.c_str(), clockSkew(httpDate(Server).c_str(), behind), behind));
  // A date so far ahead is capped.
  std::string far = httpDate(Server + int64_t(40) * 86400 * plat::TicksPerSecond);
  EXPECT_EQ(INT_MAX, retryAfterMs(far.c_str(), 0, Server));
}

TEST(CapsRetry, ClockSkewNeedsAValidDate) {
  EXPECT_EQ(0, clockSkew(nullptr, Server));
  EXPECT_EQ(0, clockSkew("yesterday", Server));
  EXPECT_EQ(-5 * plat::TicksPerSecond, clockSkew(httpDate(Server).c_str(), Server - 5 * plat::TicksPerSecond + 1));
  // The default forms read the wall clock.
  EXPECT_NEAR(0.0, double(clockSkew(httpDate(plat::timeNow() / plat::TicksPerSecond * plat::TicksPerSecond).c_str())),
              double(2 * plat::TicksPerSecond));
  int wait = retryAfterMs(httpDate(plat::timeNow() + 20 * plat::TicksPerSecond).c_str(), 0);
  EXPECT_GT(wait, 15000);
  EXPECT_LE(wait, 20000);
}

}  // namespace
}  // namespace hostedremoteaccess
