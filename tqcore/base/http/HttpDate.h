// HTTP dates: the three forms HTTP/1.1 allows (RFC 1123 "Sun, 06 Nov 1994
// 08:49:37 GMT", RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT" and asctime
// "Sun Nov  6 08:49:37 1994"), read into 100-ns ticks since 1601. The
// request engine and the hosted client's "Retry-After" use them.
#pragma once

#include <cstdint>

namespace http {

// true and ticks set when text is exactly one of the three forms of a
// valid UTC time: the text must come out the same when the time is
// written again in its form, so a wrong weekday, a missing leading zero,
// an extra blank or a zone other than "GMT" fail. Two-digit years are 19xx.
bool tryParseHttpDate(const char* text, int64_t& ticks);
// The same, throwing plat::Exception "invalid HTTP date (%s)" on failure.
int64_t parseHttpDate(const char* text);

}  // namespace http
