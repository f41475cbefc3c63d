// io::redactUrl: a URL or URI as the log may show it. Every log line that
// writes one goes through it: the addresses the programs open, fetch, are
// redirected to or are handed carry sign-in states, tickets and passwords
// in their query, fragment and user part, so the logged form keeps the
// scheme, host, port and path and the query's names only:
//   io::redactUrl("ploxa://u:pw@host/p?state=abc&x#f?t=1")
//     gives "ploxa://<redacted>@host/p?state=<redacted>&<redacted>"
#pragma once

#include <string>

namespace io {

// Everything from the first "#" on is dropped (a fragment may carry a query
// of its own). Before the query, the user information after "://" (up to
// the last "@" before the next "/") becomes "<redacted>" and control
// characters are written as "%XX", so that no false log line starts. In
// the query, each "&"-separated item "name=value" becomes
// "name=<redacted>", with the characters of the name other than letters,
// digits and "-._~%+" written as "_"; an item without "=" (which may be a
// value alone) becomes "<redacted>"; empty items stay empty.
std::string redactUrl(const std::string& url);

}  // namespace io
