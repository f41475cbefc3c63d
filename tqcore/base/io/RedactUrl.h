// io::redactUrl: a URL or URI as the log may show it, the form logs get by
// default: io::Address prints so, and every log line's text passes
// io::redactAddressesIn (RedactText.h). The addresses the programs open,
// fetch, are redirected to or are handed carry sign-in states, tickets and
// passwords in their query, fragment and user part, so the logged form
// keeps the scheme, host, port and path and the query's names only:
//   io::redactUrl("ploxa://u:pw@host/p?state=abc&x#f?t=1")
//     gives "ploxa://<redacted>@host/p?state=<redacted>&<redacted>"
#pragma once

#include <string>
#include <string_view>

#include "tqcore/base/io/TextOut.h"

namespace io {

// The text written in place of whatever is hidden: a user part, a query
// value, a credential's whole value (io::loggedValue). The one spelling of
// it: the text rules take it as part of an address or word, so that what
// they wrote comes back unchanged.
constexpr char RedactedMarker[] = "<redacted>";

// The user part runs from after "scheme://" (or a leading "//"; in any
// other shape, from the start) to the last "@", since a password may hold
// a raw "/", "?", "#" or "@"; it becomes "<redacted>". When that "@" lies
// past a "?" or "#", everything after the scheme becomes "<redacted>":
// the "@" is in a query value or fragment, or ends a user part that holds
// them. An address with "scheme://" (or "//", or "://" after what is no
// scheme) and no user part, whose authority holds a ":" that starts no
// port (a port is a number up to 65535 right after the host; a host holds
// no ":" outside "[...]"), has only a user part in its place, the rest of
// the address broken off: everything after the "//" becomes "<redacted>"
// ("https://u:pw" gives "https://<redacted>"). Then
// everything from the first "#" on is dropped (a fragment may
// carry a query of its own), and control characters before the query are
// written as "%XX", so that no false log line starts. The query is split
// into items at each "&" and ";" (kept as they were). An item "name=value"
// becomes "name=<redacted>", with the characters of the name other than
// letters, digits and "-._~%+" written as "_". Any item it cannot read as
// one name and one value becomes "<redacted>": one without "=" (a value
// alone), and one whose value is empty or only "=" characters (a value
// alone ending in base64 padding looks just like "name=" or "name=="). Empty
// items stay empty. When in doubt, more is hidden:
//   io::redactUrl("https://user:pa/ss@host/p") gives "https://<redacted>@host/p"
//   io::redactUrl("https://user:pa?ss@host/p") gives "https://<redacted>"
//   io::redactUrl("https://host/cb?dGlja2V0==") gives "https://host/cb?<redacted>"
// What it cannot know: a raw "&" or ";" inside a value starts a new item,
// whose part before "=" then shows as a name
// ("?t=ab;cd=ef" gives "?t=<redacted>;cd=<redacted>"); and an address
// without a scheme whose user name looks like one and whose password
// begins with "//" ("user://pw@host") reads as that scheme, which shows.
// The logged form is its own logged form: redacted text can be redacted
// again without change.
std::string redactUrl(const std::string& url);
// redactUrl of text[begin, end), appended to out: for redacting the
// addresses inside a longer text without copying each out of it.
void appendRedactedUrl(TextOut& out, std::string_view text, size_t begin, size_t end);
// The query text[begin, end) (what follows its "?") appended to out as
// redactUrl writes a query, the fragment from its first "#" on dropped: for
// a query the text rules find outside a whole address.
//   "ticket=T&x#f" gives "ticket=<redacted>&<redacted>"; "&state=S" gives
//   "&state=<redacted>"
void appendRedactedQuery(TextOut& out, std::string_view text, size_t begin, size_t end);
// Whether a query item's name keeps c as it is in the logged form
// (letters, digits and "-._~%+"; any other character is written as "_"):
// the text rules read a name by the same rule.
bool isShownNameChar(char c);

}  // namespace io
