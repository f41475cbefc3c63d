#include "tqcore/base/io/RedactUrl.h"

#include <cstring>

namespace io {

namespace {

// Where the first c of url[begin, end) lies, or end.
size_t findIn(std::string_view url, size_t begin, size_t end, char c) {
  const void* p = begin < end ? memchr(url.data() + begin, c, end - begin) : nullptr;
  return p ? size_t(static_cast<const char*>(p) - url.data()) : end;
}

// The characters a query item's name keeps in the log, in a table: the
// name is read a character at a time.
struct Unreserved {
  bool of[256] = {};
  constexpr Unreserved() {
    for (int c = 0; c < 256; c++)
      of[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '.' || c == '_' || c == '~' || c == '%' || c == '+';
  }
};

constexpr Unreserved kUnreserved;

bool isSchemeChar(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Where a user part of url[begin, end) may begin: after "scheme://" or a
// leading "//". In any other shape a user part may begin at the very start
// ("user:pw@host").
size_t userPartStart(std::string_view url, size_t begin, size_t end) {
  if (end - begin >= 2 && url[begin] == '/' && url[begin + 1] == '/')
    return begin + 2;
  size_t i = begin;
  while (i < end && isSchemeChar(url[i], i == begin))
    i++;
  if (i > begin && end - i >= 3 && url.compare(i, 3, "://") == 0)
    return i + 3;
  return begin;
}

// The control characters, in a table: every byte of an address is asked.
struct Controls {
  bool of[256] = {};
  constexpr Controls() {
    for (int c = 0; c < 0x20; c++)
      of[c] = true;
    of[0x7f] = true;
  }
};

constexpr Controls kControl;

// url[begin, end) appended to out with its control characters (a line
// break would start a false log line) written as "%XX".
void appendEscaped(std::string& out, std::string_view url, size_t begin, size_t end) {
  static const char digits[] = "0123456789ABCDEF";
  size_t plain = begin;  // the first byte not yet written
  for (size_t i = begin; i < end; ++i) {
    unsigned char u = static_cast<unsigned char>(url[i]);
    if (!kControl.of[u])
      continue;
    out.append(url.data() + plain, i - plain);
    out += '%';
    out += digits[u >> 4];
    out += digits[u & 15];
    plain = i + 1;
  }
  out.append(url.data() + plain, end - plain);
}

// Whether url[begin, end), an item's value (the text after its first "="),
// is empty or only "=" characters: then the item may be a value alone
// ending in base64 padding, read as a name.
bool valueMayBeName(std::string_view url, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i)
    if (url[i] != '=')
      return false;
  return true;
}

// The query url[begin, end) appended to out without its values:
// "name=<redacted>" per item that is a name and a value, "<redacted>" for
// any other item, empty items empty; the separators ("&" or ";") stay as
// they were.
void appendQueryItems(std::string& out, std::string_view url, size_t begin, size_t end) {
  size_t pos = begin;
  while (true) {
    // Items are short: one look finds the item's first "=" and its end.
    size_t eq = end, sep = pos;
    for (; sep < end && url[sep] != '&' && url[sep] != ';'; sep++)
      if (url[sep] == '=' && eq == end)
        eq = sep;
    if (eq < sep && !valueMayBeName(url, eq + 1, sep)) {
      // The name with each character but the unreserved ones as "_".
      size_t at = out.size();
      out.resize(at + (eq - pos));
      for (size_t i = pos; i < eq; i++)
        out[at++] = isShownNameChar(url[i]) ? url[i] : '_';
      out += '=';
      out.append(RedactedMarker, sizeof RedactedMarker - 1);
    } else if (sep > pos) {
      out.append(RedactedMarker, sizeof RedactedMarker - 1);
    }
    if (sep == end)
      return;
    out += url[sep];
    pos = sep + 1;
  }
}

// Whether url[begin, end) is a port: empty, or a number of at most five
// digits up to 65535.
bool isPort(std::string_view url, size_t begin, size_t end) {
  if (end - begin > 5) return false;
  long value = 0;
  for (size_t i = begin; i < end; i++) {
    if (url[i] < '0' || url[i] > '9') return false;
    value = value * 10 + (url[i] - '0');
  }
  return value <= 65535;
}

// Whether the authority that begins at start of url[start, end), which has
// no user part, reads as a host with an optional port ("h", "h:443",
// "[::1]:8080"). An address broken before its "@" (a line end in a
// command's output) leaves "user:password" in its place, which reads as a
// host and a port that is no number.
bool isHostAndPort(std::string_view url, size_t start, size_t end) {
  size_t stop = start;
  while (stop < end && url[stop] != '/' && url[stop] != '?' && url[stop] != '#')
    stop++;
  // Only a ":" outside a bracketed host can part a user from a password;
  // without one (a bracketed host may also have lost its "]" to a
  // sentence's punctuation) the authority reads as a host.
  size_t from = start;
  if (stop > start && url[start] == '[') {
    size_t close = start;
    while (close < stop && url[close] != ']')
      close++;
    if (close == stop)
      return true;
    from = close + 1;
  }
  size_t colon = from;
  while (colon < stop && url[colon] != ':')
    colon++;
  if (colon == stop)
    return true;
  // The port follows the host at once.
  if (url[start] == '[' && colon != from)
    return false;
  return isPort(url, colon + 1, stop);
}

// Where the authority of url[begin, end) begins: at start when a user part
// may begin there after "scheme://" or "//" (start > begin), else after a
// "://" that comes before any other "/", "?" or "#" (a scheme that is none
// by its characters, "\f://h"), else npos.
size_t authorityStart(std::string_view url, size_t begin, size_t start, size_t end) {
  if (start > begin)
    return start;
  size_t k = begin;
  while (k < end && url[k] != '/' && url[k] != '?' && url[k] != '#')
    k++;
  if (k > begin && k + 1 < end && url[k - 1] == ':' && url[k] == '/' && url[k + 1] == '/')
    return k + 2;
  return std::string::npos;
}

}  // namespace

bool isShownNameChar(char c) {
  return kUnreserved.of[static_cast<unsigned char>(c)];
}

void appendRedactedUrl(std::string& out, std::string_view text, size_t begin, size_t end) {
  size_t start = userPartStart(text, begin, end);
  appendEscaped(out, text, begin, start);
  // A password may hold a raw "/", "?", "#" or "@": the user part runs to
  // the last "@" (none lies before start). When that "@" lies past a "?"
  // or "#", it is either in a query value or a fragment, or it ends a user
  // part that holds the host's look-alike: nothing after the scheme can be
  // shown.
  size_t from = start;
  size_t at = start;  // just after the last "@", or start
  for (size_t next = findIn(text, start, end, '@'); next < end; next = findIn(text, next + 1, end, '@'))
    at = next + 1;
  if (at > start) {
    if (findIn(text, start, at - 1, '?') < at - 1 || findIn(text, start, at - 1, '#') < at - 1) {
      out += RedactedMarker;
      return;
    }
    out += RedactedMarker;
    out += '@';
    from = at;
  } else {
    // No host: what stands in its place can only be a user part, which may
    // run on over a raw "/", "?" or "#" of its password.
    size_t authority = authorityStart(text, begin, start, end);
    if (authority != std::string::npos && !isHostAndPort(text, authority, end)) {
      appendEscaped(out, text, start, authority);
      out += RedactedMarker;
      return;
    }
  }
  // The fragment is dropped; the query is what lies between "?" and it.
  size_t stop = findIn(text, from, end, '#');
  size_t query = findIn(text, from, stop, '?');
  appendEscaped(out, text, from, query);
  if (query < stop) {
    out += '?';
    appendQueryItems(out, text, query + 1, stop);
  }
}

void appendRedactedQuery(std::string& out, std::string_view text, size_t begin, size_t end) {
  appendQueryItems(out, text, begin, findIn(text, begin, end, '#'));
}

std::string redactUrl(const std::string& url) {
  std::string out;
  out.reserve(url.size() + sizeof RedactedMarker);
  appendRedactedUrl(out, url, 0, url.size());
  return out;
}

}  // namespace io
