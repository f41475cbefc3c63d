// How long a caps request waits when the service asks it to ("Retry-After"),
// with the service's clock mapped onto the local one through its "Date".
#pragma once

#include <cstdint>

namespace hostedremoteaccess {

// Local time minus the server's "Date" in 100-ns ticks, the local time cut
// down to a whole second; 0 when date is null or not an HTTP date. now is
// the local wall time (plat::timeNow in the first form).
int64_t clockSkew(const char* date);
int64_t clockSkew(const char* date, int64_t now);

// Milliseconds to wait for a "Retry-After" text, or -1 when there is nothing
// usable. A whole decimal number of seconds counts from now ("120" gives
// 120000; 2147484 and more give 2147483647); an HTTP date is moved by skew
// onto the local clock and gives the time left until it, rounded up to a
// millisecond (0 when it has passed). "-5", "soon" and null give -1.
int retryAfterMs(const char* header, int64_t skew);
int retryAfterMs(const char* header, int64_t skew, int64_t now);

}  // namespace hostedremoteaccess
