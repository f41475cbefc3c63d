// A header's value as the logs, the HAR file and the hosted request dump
// write it (from outside: every header of every answer). The first byte
// chooses the name (a fixed one or one made with a word of the credential
// list, as a word of its own or joined to a qualifier), the rest is the
// value: no crash; a secret header is always hidden, as io::loggedValue
// hides it; any other value with no "?", "#", "@" or control character,
// and no "//" before a ":" in the same word (an authority that may be the
// user part of an address broken before its "@"), is kept whole, as there
// is nothing in it to hide; and a value of a header
// other than "Location", "Content-Location" and "Refresh" (whose address
// may hold a blank) is written the same when written again, so that what
// the value rule left holds no address it would still redact (unless the
// value holds "redacted" of its own, which the rule may join into a new
// "<redacted>").
// fuzz-link: http
#include <string.h>
#include <strings.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/http/LoggedHeader.h"
#include "tqcore/base/io/LoggedValue.h"
#include "tqcore/base/io/SecretName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"Location", "Content-Location", "Refresh",      "Link",
                                       "X-Other",  "Set-Cookie",       "X-Auth-Token", "X-Location",
                                       "WWW-Authenticate", "Keep-Alive"};
  if (size == 0 || size > 4096) return 0;
  const std::vector<std::string>& words = io::secretNameWords();
  const std::string& word = words[data[0] % words.size()];
  std::string name = data[0] < 128  ? kNames[data[0] % 10]
                     : data[0] & 1 ? "X-" + word + "-Id"
                                    : "api" + word + "s";
  std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string logged = http::loggedHeaderValue(name, value);
  bool secret = http::isSecretHeader(name.c_str());
  if (data[0] >= 128) FUZZ_CHECK(secret);
  if (secret) FUZZ_CHECK(logged == io::RedactedMarker && io::loggedValue(name, value) == logged);
  bool clean = value.find_first_of("?#@") == std::string::npos;
  for (char c : value) clean = clean && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
  bool wholeAddress = strcasecmp(name.c_str(), "Location") == 0 ||
                      strcasecmp(name.c_str(), "Content-Location") == 0 ||
                      strcasecmp(name.c_str(), "Refresh") == 0;
  bool afterSlashes = false;  // in a word (the whole value, for an address), after a "//"
  for (size_t i = 0; i < value.size(); i++) {
    if (value.compare(i, 10, "<redacted>") == 0) {
      i += 9;  // part of its word, as the value rule reads it
      continue;
    }
    if (!wholeAddress && strchr(" \t\"'`<>", value[i])) afterSlashes = false;
    else if (value.compare(i, 2, "//") == 0) afterSlashes = true;
    else if (value[i] == ':' && afterSlashes) clean = false;
  }
  if (clean && !secret) FUZZ_CHECK(logged == value);
  if (!secret && !wholeAddress && value.find("redacted") == std::string::npos)
    FUZZ_CHECK(http::loggedHeaderValue(name, logged) == logged);
  return 0;
}
