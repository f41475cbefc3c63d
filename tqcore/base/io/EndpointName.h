// Endpoint names: the "host", "host:port" and "[IPv6-address]:port" texts
// that name network peers, with default ports and the port-offset form, and
// io::EndpointInvalid, the error of malformed endpoint and URI text. The TCP
// and proxy connectors, the TLS host-name check and the HTTP client use them.
#pragma once

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace io {

// Malformed endpoint or URI text. The message is the translated text of
// one of "io_error_endpoint_empty", "io_error_endpoint_bracket",
// "io_error_endpoint_general", "io_error_endpoint_badport" and
// "io_error_endpoint_badescape"; the type name is "EndpointInvalid".
class EndpointInvalid : public plat::Exception {
public:
  explicit EndpointInvalid(const char* messageKey);
};

// Splits text into host and port. host receives a new string with any
// brackets kept ("[fe80::1]"); an empty host gives "localhost". port may be
// null when the caller takes no port; then a port in the text is refused.
// defaultPort < 0 means there is none. With a range R > 0, ":n" with
// 0 <= n < R stands for defaultPort + n, while "::n" is always port n.
// A port must lie in 1..65535. Throws EndpointInvalid; host and *port are
// only written on success.
//   "[fe80::1]:8080" gives "[fe80::1]", 8080; "::1" gives "localhost", 1;
//   "host:1" with default 5900 and range 100 gives 5901.
void parseEndpointName(const char* text, plat::String& host, int* port, int defaultPort = -1,
                       int range = 0);

// The endpoint text of host and port: the bracketed host, then nothing when
// port equals basePort, ":port" when range is 0, ":offset" when port lies
// in basePort..basePort+range-1, else "::port".
//   formatEndpointName("::1", 5901, 5900, 100) gives "[::1]:1";
//   formatEndpointName("host", 443) gives "host:443".
plat::String formatEndpointName(const char* host, int port, int basePort = -1, int range = 0);

// text parsed with defaultPort, then written without the default port:
// "[::1]:443" with 443 gives "[::1]"; "host-a:8080" with 443 gives
// "host-a:8080". Throws EndpointInvalid.
plat::String canonicalEndpointName(const char* text, int defaultPort);

// A copy of host, in brackets when it holds ":" and does not begin with "[".
plat::String bracketHost(const char* host);
// A copy of host without its enclosing brackets; a text that begins with
// "[" and does not end with "]" throws EndpointInvalid
// ("io_error_endpoint_bracket").
plat::String unbracketHost(const char* host);

// Escapes text for the display name of a local endpoint: letters, digits,
// bytes from 0x80 up, the blank and & ' ( ) * + , - . ! $ ; = _ ~ are kept,
// every other byte becomes "%XX" (upper-case hexadecimal).
plat::String escapeEndpointText(const char* text);

}  // namespace io
