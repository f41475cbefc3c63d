#include "tqcore/base/io/RedactUrl.h"

namespace io {

namespace {

bool isUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~' || c == '%' || c == '+';
}

bool isSchemeChar(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Where a user part may begin: after "scheme://" or a leading "//". In any
// other shape a user part may begin at the very start ("user:pw@host").
size_t userPartStart(const std::string& url) {
  if (url.compare(0, 2, "//") == 0)
    return 2;
  size_t i = 0;
  while (i < url.size() && isSchemeChar(url[i], i == 0))
    i++;
  if (i > 0 && url.compare(i, 3, "://") == 0)
    return i + 3;
  return 0;
}

// Control characters (a line break would start a false log line) written
// as "%XX".
std::string escapeControls(const std::string& text) {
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

// Whether an item's value, the text after its first "=", is empty or only
// "=" characters: then the item may be a value alone ending in base64
// padding, read as a name.
bool valueMayBeName(const std::string& value) {
  return value.find_first_not_of('=') == std::string::npos;
}

// The query without its values: "name=<redacted>" per item that is a name
// and a value, "<redacted>" for any other item, empty items empty; the
// separators ("&" or ";") stay as they were.
std::string redactQuery(const std::string& query) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t sep = query.find_first_of("&;", pos);
    std::string item = query.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos);
    size_t eq = item.find('=');
    if (eq != std::string::npos && !valueMayBeName(item.substr(eq + 1))) {
      std::string name = item.substr(0, eq);
      for (char& c : name)
        if (!isUnreserved(c))
          c = '_';
      out += name + "=" + RedactedMarker;
    } else if (!item.empty()) {
      out += RedactedMarker;
    }
    if (sep == std::string::npos)
      return out;
    out += query[sep];
    pos = sep + 1;
  }
}

}  // namespace

std::string redactUrl(const std::string& url) {
  size_t start = userPartStart(url);
  std::string out = escapeControls(url.substr(0, start));
  std::string rest = url.substr(start);
  // A password may hold a raw "/", "?", "#" or "@": the user part runs to
  // the last "@". When that "@" lies past a "?" or "#", it is either in a
  // query value or a fragment, or it ends a user part that holds the
  // host's look-alike: nothing after the scheme can be shown.
  size_t at = rest.rfind('@');
  if (at != std::string::npos) {
    if (rest.find_first_of("?#") < at)
      return out + RedactedMarker;
    out += std::string(RedactedMarker) + "@";
    rest = rest.substr(at + 1);
  }
  rest = rest.substr(0, rest.find('#'));
  size_t query = rest.find('?');
  out += escapeControls(rest.substr(0, query));
  if (query != std::string::npos)
    out += "?" + redactQuery(rest.substr(query + 1));
  return out;
}

}  // namespace io
