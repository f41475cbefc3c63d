/*
 * Turns a header's value into the text that may be logged. Location and Content-Location go
 * through io::redactUrl as a whole. Refresh has only its address redacted, keeping its delay, the
 * "url=" part and any quotes. Every other header is left to io::loggedValue.
 */
#include "tqcore/base/http/LoggedHeader.h"

#include <strings.h>

#include "tqcore/base/io/LoggedValue.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/io/SecretName.h"

namespace http {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// "Refresh: 5; url=https://h/p?x": the delay and "url=" stay, the address
// goes through io::redactUrl. Without "url=" the text after the delay is
// taken for the address.
std::string redactRefresh(const std::string& value) {
  size_t separator = value.find_first_of(";,");
  if (separator == std::string::npos) return io::redactUrl(value);
  size_t p = separator + 1;
  while (p < value.size() && isSpace(value[p])) p++;
  if (strncasecmp(value.c_str() + p, "url", 3) == 0) {
    size_t q = p + 3;
    while (q < value.size() && isSpace(value[q])) q++;
    if (q < value.size() && value[q] == '=') {
      p = q + 1;
      while (p < value.size() && isSpace(value[p])) p++;
    }
  }
  std::string address = value.substr(p);
  std::string closing;
  if (!address.empty() && (address[0] == '\'' || address[0] == '"')) {
    // p moves past the opening quote so that the kept prefix includes it. The closing character is
    // stripped and re-added only when it matches that opening quote, value[p - 1]; otherwise it
    // goes to io::redactUrl with the address.
    p++;
    address.erase(0, 1);
    if (!address.empty() && address.back() == value[p - 1]) {
      closing = address.substr(address.size() - 1);
      address.pop_back();
    }
  }
  // For the trace above this gives "0;URL = '" + redacted address + "'".
  return value.substr(0, p) + io::redactUrl(address) + closing;
}

}  // namespace

bool isSecretHeader(const char* name) { return io::isSecretName(name); }

std::string loggedHeaderValue(const std::string& name, const std::string& value) {
  const char* n = name.c_str();
  // Header names compare ignoring case, so "location" is treated like "Location".
  if (strcasecmp(n, "Location") == 0 || strcasecmp(n, "Content-Location") == 0)
    return io::redactUrl(value);
  if (strcasecmp(n, "Refresh") == 0) return redactRefresh(value);
  return io::loggedValue(name, value);
}

}  // namespace http
