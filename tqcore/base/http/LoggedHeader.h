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

// Whether the value of a header of this name is a secret as a whole: a
// word of the name is one of the one list of credential names,
// io::isSecretName ("Authorization", "Cookie", "Set-Cookie", "X-Api-Key",
// "X-Session-Id", ...), in any case. A challenge ("WWW-Authenticate",
// "Proxy-Authenticate") is none: its scheme, realm and error tell why a
// request was refused.
bool isSecretHeader(const char* name);

// The addresses of "Location" and "Content-Location" (the whole value) and
// of "Refresh" (after "url="; the delay stays) as io::redactUrl gives them.
// Any other header is a named value written as io::loggedValue writes it:
// io::RedactedMarker for a secret header (isSecretHeader), else every
// address io::redactAddressesInValue finds (a "Link" among them, with or
// without "<...>"): an absolute or scheme-relative one, "user:pw@host" and
// a path with a query. Other values are kept.
std::string loggedHeaderValue(const std::string& name, const std::string& value);

}  // namespace http
