// http::loggedHeaderValue: a header's value as a log line, the HAR file
// ("httpRequests.har") or the hosted request dump may show it. Every text
// that writes a request's or an answer's headers goes through it, so that
// no password, ticket, token or sign-in state leaves in one:
//   http::loggedHeaderValue("Set-Cookie", "sid=abc") gives "<redacted>"
//   http::loggedHeaderValue("Location", "https://u:pw@h/cb?ticket=T#f")
//     gives "https://<redacted>@h/cb?ticket=<redacted>"
#pragma once

#include <string>

namespace http {

// The text written in place of a hidden value.
constexpr const char* RedactedHeaderValue = "<redacted>";

// Whether the value of a header of this name is a secret as a whole: the
// name holds a word of the one list of credential names, io::isSecretName
// ("Authorization", "Cookie", "Set-Cookie", "X-Api-Key", "X-Session-Id",
// "WWW-Authenticate", ...), in any case.
bool isSecretHeader(const char* name);

// RedactedHeaderValue for a secret header (isSecretHeader). Otherwise the
// addresses a value carries go through io::redactUrl: the whole value of
// "Location" and "Content-Location"; the address after "url=" of "Refresh"
// (the delay stays); and in any other header (a "Link" among them, with or
// without "<...>") every address io::redactAddressesInValue finds: an
// absolute or scheme-relative one, "user:pw@host" and a path with a query.
// Other values are kept.
std::string loggedHeaderValue(const std::string& name, const std::string& value);

}  // namespace http
