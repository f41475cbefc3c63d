// URIs: io::EndpointUri splits a URI into scheme, user information,
// endpoint, path, query and fragment; the query helpers split and build
// "name=value" lists with percent escapes. The HTTP client, the hosted
// service client and the application's own URL scheme use them.
#pragma once

#include <map>
#include <string>

#include "tqcore/base/plat/String.h"

namespace io {

// Query parameters by name (byte order), both unescaped. A null value is a
// name without "=" (only makeUriPathQuery writes such items).
typedef std::map<std::string, plat::String> UriQueryMap;

// The parts of a URI. Each is null when the URI has no such part.
struct EndpointUri {
  plat::String scheme;     // lower case
  plat::String user;       // unescaped
  plat::String endpoint;   // host and port as written
  plat::String path;       // without its leading "/" characters
  plat::String query;      // between "?" and "#", as written
  plat::String fragment;   // after "#"
  plat::SecureString password;  // unescaped; wiped when released

  // Fills the parts from text; null text gives an empty record. Throws
  // io::EndpointInvalid on malformed text, leaving the record untouched.
  //   "HTTP://u:p%3Aw@host:80//a/b?x=1&y=2#f" gives "http", "u", "p:w",
  //   "host:80", "a/b", "x=1&y=2", "f"; "host-a/path" has no scheme.
  void parse(const char* text);
};

// Splits query at every "&" and ";" into name=value items, both unescaped
// ("+" as a blank when plusAsSpace). An empty item, an item without "=" or
// with an empty name, and a repeated name throw io::EndpointInvalid
// ("io_error_endpoint_general"); a bad escape throws it with
// "io_error_endpoint_badescape". Null or empty query gives an empty map.
UriQueryMap parseUriQuery(const char* query, bool plusAsSpace);

// "/" + path (no "/" added when path begins with one), then "?" + query
// when query is not empty.
plat::String makeUriPathQuery(const char* path, const char* query);
// "/" + path as above, then the map's items in key order: "?" before the
// first, "&" before the others, each the escaped name and, when the value is
// not null, "=" and the escaped value.
//   ("a/b", {q: "x y", flag: null, k: "é"}) gives "/a/b?flag&k=%C3%A9&q=x%20y".
plat::String makeUriPathQuery(const char* path, const UriQueryMap& query);

// Keeps letters, digits and "*-._", and bytes from 0x80 up unless
// escapeNonAscii; every other byte becomes "%XX" (upper-case hexadecimal).
plat::String uriEscape(const char* text, bool escapeNonAscii);
// Turns "%XX" (either case) into its byte and, when plusAsSpace, "+" into a
// blank; the result is made valid UTF-8. A "%" without two hexadecimal
// digits throws io::EndpointInvalid ("io_error_endpoint_badescape").
plat::String uriUnescape(const char* text, bool plusAsSpace);

}  // namespace io
