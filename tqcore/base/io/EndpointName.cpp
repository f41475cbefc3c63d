// Endpoint-name parsing and formatting.
#include "tqcore/base/io/EndpointName.h"

#include <cstdint>
#include <cstring>

#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/DString.h"

namespace io {

namespace {

// Registers the io translation rows during static initialization; the value is kept only so that
// the call runs.
intptr_t registered = registerTranslations(0);

// Reads text as one whole decimal number of 32 bits; false otherwise.
bool readPortNumber(const char* text, int64_t& number) {
  if (!*text) return false;
  number = 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return false;
    number = number * 10 + (*p - '0');
    // Checked after each digit, so the value stays within int64 and "99999999999" fails; a sign
    // such as "-1" already fails at its first byte.
    if (number > INT32_MAX) return false;
  }
  return true;
}

bool isAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

EndpointInvalid::EndpointInvalid(const char* messageKey)
    : plat::Exception((registerTranslations(0), loc::translate(messageKey, __FILE__, __LINE__, 0))) {
  setTypeName("EndpointInvalid");
}

void parseEndpointName(const char* text, plat::String& host, int* port, int defaultPort,
                       int range) {
  if (!text) text = "";
  // Empty text passes only when a default port exists; it then yields "localhost" and that port.
  if (!*text && defaultPort < 0) throw EndpointInvalid("io_error_endpoint_empty");

  // The host runs from text to hostEnd; the port part (if any) starts there.
  const char* hostEnd;
  // A bracketed host ends just after the first "]", and only ":" or the end may follow it, so
  // "[::1]x" is refused.
  if (*text == '[') {
    const char* close = strchr(text, ']');
    if (!close) throw EndpointInvalid("io_error_endpoint_bracket");
    if (close == text + 1) throw EndpointInvalid("io_error_endpoint_empty");
    hostEnd = close + 1;
    if (*hostEnd && *hostEnd != ':') throw EndpointInvalid("io_error_endpoint_general");
  } else {
    // An unbracketed host ends at its first colon, so "::1" gives an empty host and the port part
    // "::1", read as literal port 1.
    hostEnd = strchr(text, ':');
    if (!hostEnd) hostEnd = text + strlen(text);
  }

  int64_t result = defaultPort;
  bool havePortPart = false;
  if (*hostEnd == ':') {
    // A second colon marks the literal form "::n", which is never taken as an offset.
    bool literal = hostEnd[1] == ':';
    const char* digits = hostEnd + (literal ? 2 : 1);
    // No digits, as in "host:" or "host::", keeps the default port.
    if (*digits) {
      int64_t number;
      if (!readPortNumber(digits, number) || !port)
        throw EndpointInvalid("io_error_endpoint_badport");
      havePortPart = true;
      // number is never negative, so the offset applies only when range > 0: "host:1" with 5900
      // and range 100 gives 5901, while "host:5901" stays 5901.
      if (number < range && !literal && defaultPort >= 0)
        result = defaultPort + number;
      else
        result = number;
    }
  }
  if (port) {
    if (!havePortPart && defaultPort < 0) throw EndpointInvalid("io_error_endpoint_badport");
    // Also catches a default or offset result outside 1..65535, for example "host:0" with range 0.
    if (result < 1 || result > 65535) throw EndpointInvalid("io_error_endpoint_badport");
  }

  // Built in a local so that host is left untouched if a check below throws.
  plat::String name;
  if (hostEnd == text) {
    name.assign("localhost");
  } else {
    // Only the enclosing pair of brackets may appear in the host.
    const char* inner = text;
    const char* innerEnd = hostEnd;
    // Only the enclosing pair is stripped for the check, so "[a[b]:1" and "a]b:1" both throw.
    if (*text == '[') {
      inner++;
      innerEnd--;
    }
    for (const char* p = inner; p < innerEnd; p++)
      if (*p == '[' || *p == ']') throw EndpointInvalid("io_error_endpoint_general");
    name.assign(text, int(hostEnd - text));
  }
  // host and *port are written only here, after every check has passed.
  host = std::move(name);
  if (port) *port = int(result);
}

plat::String formatEndpointName(const char* host, int port, int basePort, int range) {
  plat::DString out;
  out.append(bracketHost(host).str());
  if (port == basePort) {
    // The default port is not written.
  } else if (range == 0) {
    out.appendf(":%d", port);
  } else if (port >= basePort && int64_t(port) < int64_t(basePort) + range) {
    out.appendf(":%d", port - basePort);
  } else {
    // Ports outside the offset window, and any port when range is negative, take the literal form:
    // 6000 with base 5900 and range 100 gives "::6000".
    out.appendf("::%d", port);
  }
  return plat::String::adopt(out.release());
}

plat::String canonicalEndpointName(const char* text, int defaultPort) {
  plat::String host;
  int port = 0;
  parseEndpointName(text, host, &port, defaultPort, 0);
  // The parsed host keeps its brackets; they are removed here because formatEndpointName brackets
  // any host holding ":" again.
  plat::String bare = unbracketHost(host.str());
  return formatEndpointName(bare.str(), port, defaultPort, 0);
}

plat::String bracketHost(const char* host) {
  if (!host) host = "";
  if (strchr(host, ':') && host[0] != '[') return plat::String::format("[%s]", host);
  return plat::String(host);
}

plat::String unbracketHost(const char* host) {
  if (!host) host = "";
  if (host[0] != '[') return plat::String(host);
  size_t len = strlen(host);
  // Both "[" (length 1) and "[x]y" throw.
  if (len < 2 || host[len - 1] != ']') throw EndpointInvalid("io_error_endpoint_bracket");
  return plat::String(host + 1, int(len - 2));
}

plat::String escapeEndpointText(const char* text) {
  static const char kKept[] = " &'()*+,-.!$;=_~";
  plat::DString out;
  for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; p++) {
    // Bytes from 0x80 up are kept as they are, so UTF-8 text survives; "/" becomes "%2F" and "%"
    // becomes "%25".
    if (isAsciiAlnum(*p) || *p >= 0x80 || strchr(kKept, *p))
      out.append((const char*)p, 1);
    else
      out.appendf("%%%.2X", *p);
  }
  return plat::String::adopt(out.release());
}

}  // namespace io
