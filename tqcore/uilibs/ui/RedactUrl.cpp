/*
 * Cuts the URL at its first "#", keeps everything before the "?" unchanged, and rebuilds the query
 * from its "&"-separated items, each written as its cleaned name followed by "=<redacted>".
 */
#include "tqcore/uilibs/ui/RedactUrl.h"

namespace ui {

namespace {

bool isUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == '+';
}

}  // namespace

std::string redactUrl(const std::string& url) {
  std::string out;
  size_t end = url.find('#');
  std::string text = url.substr(0, end);
  size_t query = text.find('?');
  out = text.substr(0, query);
  if (query == std::string::npos)
    return out;
  out += '?';
  std::string rest = text.substr(query + 1);
  size_t pos = 0;
  bool first = true;
  // pos may equal the size, so an empty item after a trailing "&" still counts: "a b=1&&" gives
  // "a_b=<redacted>&=<redacted>&=<redacted>", and a bare "?" gives "?=<redacted>".
  while (pos <= rest.size()) {
    size_t amp = rest.find('&', pos);
    std::string pair = rest.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    std::string name = pair.substr(0, pair.find('='));
    for (char& c : name)
      if (!isUnreserved(c))
        c = '_';
    if (!first)
      out += '&';
    first = false;
    out += name + "=<redacted>";
    if (amp == std::string::npos)
      break;
    pos = amp + 1;
  }
  return out;
}

}  // namespace ui
