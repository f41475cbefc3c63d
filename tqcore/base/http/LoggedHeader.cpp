#include "tqcore/base/http/LoggedHeader.h"

#include <strings.h>

#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/plat/StrUtil.h"

namespace http {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSchemeChar(char c) {
  return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Where the first "scheme://" of text begins, or npos.
size_t absoluteAddressStart(const std::string& text) {
  for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 1)) {
    size_t start = at;
    while (start > 0 && isSchemeChar(text[start - 1])) start--;
    // A scheme begins with a letter: skip digits and signs before one.
    while (start < at && !isLetter(text[start])) start++;
    if (start < at) return start;
  }
  return std::string::npos;
}

// The text from the first "scheme://" on through io::redactUrl.
std::string redactAbsoluteAddress(const std::string& value) {
  size_t start = absoluteAddressStart(value);
  if (start == std::string::npos) return value;
  return value.substr(0, start) + io::redactUrl(value.substr(start));
}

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
    p++;
    address.erase(0, 1);
    if (!address.empty() && address.back() == value[p - 1]) {
      closing = address.substr(address.size() - 1);
      address.pop_back();
    }
  }
  return value.substr(0, p) + io::redactUrl(address) + closing;
}

// "Link: <https://h/p?x>; rel=next, <...>": each address between "<" and
// ">" goes through io::redactUrl; one without its ">" runs to the end.
std::string redactLink(const std::string& value) {
  std::string out;
  size_t p = 0;
  for (size_t open = value.find('<'); open != std::string::npos; open = value.find('<', p)) {
    size_t close = value.find('>', open + 1);
    size_t end = close == std::string::npos ? value.size() : close;
    out += value.substr(p, open + 1 - p);
    out += io::redactUrl(value.substr(open + 1, end - open - 1));
    p = end;
  }
  return out + value.substr(p);
}

}  // namespace

bool isSecretHeader(const char* name) {
  static const char* const names[] = {"Authorization", "Proxy-Authorization", "Cookie",
                                      "Set-Cookie", "Set-Cookie2"};
  for (const char* n : names)
    if (strcasecmp(name, n) == 0) return true;
  static const char* const parts[] = {"token", "auth",    "key",       "secret",
                                      "session", "ticket", "signature", "password"};
  for (const char* part : parts)
    if (plat::strCaseStr(name, part)) return true;
  return false;
}

std::string loggedHeaderValue(const std::string& name, const std::string& value) {
  const char* n = name.c_str();
  if (isSecretHeader(n)) return RedactedHeaderValue;
  if (strcasecmp(n, "Location") == 0 || strcasecmp(n, "Content-Location") == 0)
    return io::redactUrl(value);
  if (strcasecmp(n, "Refresh") == 0) return redactRefresh(value);
  if (strcasecmp(n, "Link") == 0) return redactLink(value);
  return redactAbsoluteAddress(value);
}

}  // namespace http
