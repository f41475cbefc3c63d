/*
 * Turns the service's "Date" header into a local clock offset, and turns a "Retry-After" header
 * into a wait in milliseconds. The header can be a count of seconds or an HTTP date; a date is
 * moved onto the local clock by that offset.
 */
#include "libs/hostedremoteaccess/CapsRetry.h"

#include <climits>

#include "libs/hosted/HostedRequest.h"
#include "tqcore/base/http/HttpDate.h"
#include "tqcore/base/plat/NumParse.h"
#include "tqcore/base/plat/Time.h"

namespace hostedremoteaccess {

int64_t clockSkew(const char* date) { return clockSkew(date, plat::timeNow()); }

int64_t clockSkew(const char* date, int64_t now) {
  int64_t serverTime = 0;
  if (!date || !http::tryParseHttpDate(date, serverTime)) return 0;
  // Local time is cut to whole seconds because HTTP dates carry no fraction. For example, a local
  // clock 3600.4 s ahead gives a skew of exactly 3600 s.
  return now - now % plat::TicksPerSecond - serverTime;
}

int retryAfterMs(const char* header, int64_t skew) {
  return retryAfterMs(header, skew, plat::timeNow());
}

int retryAfterMs(const char* header, int64_t skew, int64_t now) {
  if (!header) return -1;
  const char* cursor = header;
  int seconds = 0;
  if (plat::strToInt(seconds, cursor, 10) && *cursor == 0 && seconds >= 0)
    return hosted::HostedRequest::timeoutMs(seconds);
  int64_t when = 0;
  if (!http::tryParseHttpDate(header, when)) return -1;
  when += skew;
  if (when <= now) return 0;
  // Rounds up to a whole millisecond. 29.6 s left gives 29600 ms, and one tick more gives 29601
  // ms.
  int64_t ms = (when - now + plat::TicksPerMs - 1) / plat::TicksPerMs;
  return ms > INT_MAX ? INT_MAX : int(ms);
}

}  // namespace hostedremoteaccess
