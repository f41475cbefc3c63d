#include "tqcore/base/io/RedactUrl.h"

#include "tqcore/base/io/ByteSet.h"

namespace io {

namespace {

// What the loops below ask of every byte of an address, in one table.
enum UrlClass : unsigned char {
  Control = 1,    // written as "%XX", so that no false log line starts
  Separator = 2,  // "&" and ";", between query items
  Equals = 4,     // "="
  Unshown = 8,    // what a query item's name shows as "_": any but
                  // letters, digits and "-._~%+"
  Letter = 16,
};

struct UrlClasses {
  unsigned char of[256] = {};
  constexpr UrlClasses() {
    for (int c = 0; c < 256; c++) {
      bool shown = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '.' || c == '_' || c == '~' || c == '%' || c == '+';
      if (!shown) of[c] |= Unshown;
      if (c < 0x20 || c == 0x7f) of[c] |= Control;
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) of[c] |= Letter;
    }
    of[int('&')] |= Separator;
    of[int(';')] |= Separator;
    of[int('=')] |= Equals;
  }
};

constexpr UrlClasses kClasses;

unsigned char classOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }

// What one look over an address finds: its "@", "?" and "#", and its
// control characters.
using AddressMarks = ByteSet<true, '@', '?', '#'>;

const size_t kMarkerLength = sizeof RedactedMarker - 1;

void appendMarker(TextOut& out) { out.append(RedactedMarker, kMarkerLength); }

// A user part and a query item's value as they are written, each in one
// piece.
constexpr char kUserMarker[] = "<redacted>@";
constexpr char kValueMarker[] = "=<redacted>";

// Whether written holds the marker from at on.
constexpr bool holdsMarkerAt(const char* written, size_t at) {
  for (size_t i = 0; i < kMarkerLength; i++)
    if (written[at + i] != RedactedMarker[i]) return false;
  return true;
}
static_assert(holdsMarkerAt(kUserMarker, 0) && holdsMarkerAt(kValueMarker, 1), "the marker is spelled once");

// A scheme begins with a letter, then letters, digits, "+", "-" and ".":
// what a name shows as it is, less "_", "~" and "%".
bool isSchemeChar(char c) { return !(classOf(c) & Unshown) && c != '_' && c != '~' && c != '%'; }

// Where a user part of url[begin, end) may begin: after "scheme://" or a
// leading "//". In any other shape a user part may begin at the very start
// ("user:pw@host").
size_t userPartStart(std::string_view url, size_t begin, size_t end) {
  if (end - begin >= 2 && url[begin] == '/' && url[begin + 1] == '/')
    return begin + 2;
  if (begin == end || !(classOf(url[begin]) & Letter))
    return begin;
  size_t i = begin + 1;
  while (i < end && isSchemeChar(url[i]))
    i++;
  if (end - i >= 3 && url[i] == ':' && url[i + 1] == '/' && url[i + 2] == '/')
    return i + 3;
  return begin;
}

// url[begin, end) appended to out with its control characters (a line
// break would start a false log line) written as "%XX".
void appendEscaped(TextOut& out, std::string_view url, size_t begin, size_t end) {
  static const char digits[] = "0123456789ABCDEF";
  size_t plain = begin;  // the first byte not yet written
  for (size_t i = begin; i < end; ++i) {
    if (!(classOf(url[i]) & Control))
      continue;
    unsigned char u = static_cast<unsigned char>(url[i]);
    out.append(url.data() + plain, i - plain);
    const char escape[3] = {'%', digits[u >> 4], digits[u & 15]};
    out.append(escape, 3);
    plain = i + 1;
  }
  out.append(url.data() + plain, end - plain);
}

// The query url[begin, end) appended to out without its values:
// "name=<redacted>" per item that is a name and a value, "<redacted>" for
// any other item, empty items empty; the separators ("&" or ";") stay as
// they were. An item whose value is empty or only "=" characters may be a
// value alone ending in base64 padding, read as a name: it is written
// whole as "<redacted>".
void appendQueryItems(TextOut& out, std::string_view url, size_t begin, size_t end) {
  const char* text = url.data();
  size_t pos = begin;
  while (true) {
    // One look finds the item's first "=", whether its name shows as it
    // is, and whether its value holds a byte other than "=".
    size_t i = pos;
    unsigned char unshown = 0;
    for (; i < end; i++) {
      unsigned char k = classOf(text[i]);
      if (k & (Separator | Equals)) break;
      unshown |= k;
    }
    size_t eq = i < end && text[i] == '=' ? i : end;
    bool value = false;
    if (eq < end)
      for (i = eq + 1; i < end; i++) {
        unsigned char k = classOf(text[i]);
        if (k & Separator) break;
        value = value || !(k & Equals);
      }
    size_t sep = i;
    if (value) {
      size_t at = out.size();
      out.append(text + pos, eq - pos);
      if (unshown & Unshown) {
        char* name = out.written() + at;
        for (size_t n = 0; n < eq - pos; n++)
          if (classOf(name[n]) & Unshown) name[n] = '_';
      }
      out.append(kValueMarker, sizeof kValueMarker - 1);
    } else if (sep > pos) {
      appendMarker(out);
    }
    if (sep == end)
      return;
    out.append(text[sep]);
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
  return !(classOf(c) & Unshown);
}

void appendRedactedUrl(TextOut& out, std::string_view text, size_t begin, size_t end) {
  // What lies before the user part is "scheme://" or "//": no control
  // character.
  size_t start = userPartStart(text, begin, end);
  out.append(text.data() + begin, start - begin);
  // One look over the rest finds its last "@", the first "?" and "#"
  // before and after it, and whether it holds a control character.
  const char* p = text.data();
  size_t at = std::string::npos;                        // the last "@"
  size_t query = end, fragment = end;                   // the first "?" and "#"
  size_t queryAfter = end, fragmentAfter = end;         // the first after the last "@"
  bool control = false;
  for (size_t i = findFirstOf<AddressMarks>(p, start, end); i < end; i = findFirstOf<AddressMarks>(p, i + 1, end)) {
    if (p[i] == '@') {
      at = i;
      queryAfter = fragmentAfter = end;
    } else if (p[i] == '?') {
      if (query == end) query = i;
      if (queryAfter == end) queryAfter = i;
    } else if (p[i] == '#') {
      if (fragment == end) fragment = i;
      if (fragmentAfter == end) fragmentAfter = i;
    } else {
      control = true;
    }
  }
  // A password may hold a raw "/", "?", "#" or "@": the user part runs to
  // the last "@" (none lies before start). When that "@" lies past a "?"
  // or "#", it is either in a query value or a fragment, or it ends a user
  // part that holds the host's look-alike: nothing after the scheme can be
  // shown.
  size_t from = start;
  if (at != std::string::npos) {
    if (query < at || fragment < at) {
      appendMarker(out);
      return;
    }
    out.append(kUserMarker, sizeof kUserMarker - 1);
    from = at + 1;
    query = queryAfter;
    fragment = fragmentAfter;
  } else {
    // No host: what stands in its place can only be a user part, which may
    // run on over a raw "/", "?" or "#" of its password.
    size_t authority = authorityStart(text, begin, start, end);
    if (authority != std::string::npos && !isHostAndPort(text, authority, end)) {
      appendEscaped(out, text, start, authority);
      appendMarker(out);
      return;
    }
  }
  // The fragment is dropped; the query is what lies between "?" and it.
  if (query > fragment)
    query = fragment;
  if (control)
    appendEscaped(out, text, from, query);
  else
    out.append(p + from, query - from);
  if (query < fragment) {
    out.append('?');
    appendQueryItems(out, text, query + 1, fragment);
  }
}

void appendRedactedQuery(TextOut& out, std::string_view text, size_t begin, size_t end) {
  appendQueryItems(out, text, begin, findFirstOf<ByteSet<false, '#'>>(text.data(), begin, end));
}

std::string redactUrl(const std::string& url) {
  std::string redacted;
  redacted.reserve(url.size() + sizeof RedactedMarker);
  TextOut out(redacted);
  appendRedactedUrl(out, url, 0, url.size());
  out.finish();
  return redacted;
}

}  // namespace io
