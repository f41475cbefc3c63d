#include "tqcore/base/io/RedactUrl.h"

namespace io {

namespace {

bool isUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == '+';
}

// The part before the query: a user name and password before the host
// become "<redacted>", and control characters (a line break would start a
// false log line) are written as "%XX".
std::string redactPrefix(const std::string& prefix) {
  std::string text = prefix;
  size_t scheme = text.find("://");
  if (scheme != std::string::npos) {
    size_t host = scheme + 3;
    size_t hostEnd = text.find('/', host);
    size_t at = text.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= host) text.replace(host, at - host, "<redacted>");
  }
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += '%';
      out += digits[u >> 4];
      out += digits[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string redactUrl(const std::string& url) {
  std::string out;
  size_t end = url.find('#');
  std::string text = url.substr(0, end);
  size_t query = text.find('?');
  out = redactPrefix(text.substr(0, query));
  if (query == std::string::npos)
    return out;
  out += '?';
  std::string rest = text.substr(query + 1);
  size_t pos = 0;
  bool first = true;
  while (pos <= rest.size()) {
    size_t amp = rest.find('&', pos);
    std::string pair = rest.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    size_t eq = pair.find('=');
    if (!first)
      out += '&';
    first = false;
    if (eq != std::string::npos) {
      std::string name = pair.substr(0, eq);
      for (char& c : name)
        if (!isUnreserved(c))
          c = '_';
      out += name + "=<redacted>";
    } else if (!pair.empty()) {
      out += "<redacted>";
    }
    if (amp == std::string::npos)
      break;
    pos = amp + 1;
  }
  return out;
}

}  // namespace io
