// A header's value as the logs, the HAR file and the hosted request dump
// write it (from outside: every header of every answer). The first byte
// chooses the name, the rest is the value: no crash; a secret header is
// always hidden; any other value with no "?", "#", "@" or control
// character is kept whole, as there is nothing in it to hide.
// fuzz-link: http
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/http/LoggedHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"Location", "Content-Location", "Refresh", "Link",
                                       "X-Other",  "Set-Cookie",       "X-Auth-Token"};
  if (size == 0 || size > 4096) return 0;
  const char* name = kNames[data[0] % 7];
  std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string logged = http::loggedHeaderValue(name, value);
  if (http::isSecretHeader(name)) FUZZ_CHECK(logged == http::RedactedHeaderValue);
  bool clean = value.find_first_of("?#@") == std::string::npos;
  for (char c : value) clean = clean && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
  if (clean && !http::isSecretHeader(name)) FUZZ_CHECK(logged == value);
  return 0;
}
