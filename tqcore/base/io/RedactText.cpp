#include "tqcore/base/io/RedactText.h"

#include <algorithm>

#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/plat/LogTextFilter.h"

// What every helper here keeps, so that both rules keep it:
// - A second pass gives the same text. A log record is filtered again when
//   the store replays it, so the rules must read their own output as they
//   read its source: a "<redacted>" is part of its word, and one just
//   before an "@" is a user part they wrote.
// - No address is read across a word end (plat::isWordEnd), so that what
//   follows a word end never changes what the rules make of the text
//   before it.
// - A text with nothing to hide stays as it is: a word is rewritten only
//   where it holds a user part, a query's or fragment's value, an
//   authority that reads as no host and port, or (written as "%XX", so
//   that none starts a false line) a control byte inside an address.
// Each helper below decides one thing; redactUrl (RedactUrl.h) decides
// what of an address is shown.

namespace io {

namespace {

const size_t kMarkerLength = sizeof RedactedMarker - 1;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool isSchemeChar(char c) { return isLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; }

bool isMarkerAt(const std::string& text, size_t i) {
  return text[i] == '<' && text.compare(i, kMarkerLength, RedactedMarker) == 0;
}

// Whether a "<redacted>" that lies at or after from ends just before
// text[at].
bool markerBefore(const std::string& text, size_t from, size_t at) {
  return at - from >= kMarkerLength && text.compare(at - kMarkerLength, kMarkerLength, RedactedMarker) == 0;
}

// Where the scheme before text[sep] ("://") begins, not before from: the
// scheme characters before it, less a "%XX" these rules wrote for a control
// byte.
size_t schemeBegin(const std::string& text, size_t from, size_t sep) {
  size_t start = sep;
  while (start > from && isSchemeChar(text[start - 1])) {
    if (start - 1 >= from + 2 && text[start - 3] == '%' && isHexDigit(text[start - 2]) &&
        isHexDigit(text[start - 1]))
      break;
    start--;
  }
  return start;
}

// What ends an address, a query and a value's word: a word end, a quote or
// an angle bracket. Any other byte, a NUL, "\v" or "\f" among them, stays
// inside, so that a user part keeps its "@".
bool endsRun(char c) {
  return plat::isWordEnd(c) || c == '"' || c == '\'' || c == '`' || c == '<' || c == '>';
}

// Punctuation at a run's end belongs to the sentence or bracket around it.
bool isTrailingPunctuation(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' ||
         c == ']' || c == '}';
}

// Whether an apostrophe just before a place belongs to a user part (RFC
// 3986 lets one stand there unencoded): an "@" follows before the run
// would end. "/", "?" and "#" do not stop the look (a password may hold
// them raw); "<" does, so that a "<redacted>@" after a quote joins
// nothing, and so does a "://", whose "@" is that later address's. Places
// are asked in ascending order; a look that ended past the place asked
// answers again, so that a text is looked through once.
class AtLook {
public:
  explicit AtLook(const std::string& text) : text_(text) {}

  bool follows(size_t from) {
    if (looked_ && from <= end_) return at_;
    looked_ = true;
    for (end_ = from; end_ < text_.size(); end_++) {
      char c = text_[end_];
      if (c == '@' || (c != '\'' && endsRun(c))) break;
      if (c == ':' && text_.compare(end_, 3, "://") == 0) break;
    }
    at_ = end_ < text_.size() && text_[end_] == '@';
    return at_;
  }

private:
  const std::string& text_;
  bool looked_ = false;
  size_t end_ = 0;  // where the last look stopped
  bool at_ = false;
};

// Where a run (an address, a rest or a query) that goes on at from ends,
// less the punctuation at its end.
size_t runEnd(const std::string& text, size_t from, AtLook& at) {
  size_t i = from;
  while (i < text.size()) {
    if (isMarkerAt(text, i)) {
      i += kMarkerLength;
    } else if (text[i] == '\'' && at.follows(i + 1)) {
      i++;
    } else if (endsRun(text[i])) {
      break;
    } else {
      i++;
    }
  }
  while (i > from && isTrailingPunctuation(text[i - 1])) i--;
  return i;
}

// --- The log rule: addresses, their rests and queries in a sentence.

bool isHostChar(char c) {
  return isLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
         c == '[' || c == ']' || c == ':';
}

// Whether the "@" at text[at] begins an address's rest: a host follows it,
// and after the host a path, query or fragment, or the host ends in a port
// of digits where the word ends ("pw@proxy:3128"). An e-mail address
// ("me@mail.example") has neither.
bool restFollows(const std::string& text, size_t at) {
  size_t i = at + 1;
  while (i < text.size() && isHostChar(text[i])) i++;
  if (i == at + 1) return false;
  if (i < text.size() && (text[i] == '/' || text[i] == '?' || text[i] == '#')) return true;
  if (i < text.size() && !endsRun(text[i]) && !isTrailingPunctuation(text[i])) return false;
  size_t end = i;
  while (end > at + 1 && isTrailingPunctuation(text[end - 1])) end--;
  size_t port = end;
  while (port > at + 1 && isDigit(text[port - 1])) port--;
  return port < end && port > at + 2 && text[port - 1] == ':';
}

// The first "@" at or after from that begins an address's rest, or that a
// "<redacted>" just before marks as one the rules wrote; npos when none.
size_t findRest(const std::string& text, size_t from) {
  for (size_t at = text.find('@', from); at != std::string::npos; at = text.find('@', at + 1))
    if (restFollows(text, at) || markerBefore(text, from, at)) return at;
  return std::string::npos;
}

// Where the rest whose "@" is text[at] begins, not before from: its word's
// start, a "<redacted>" in it included, and an apostrophe too (AtLook has
// found the "@" after it) but not past a "<redacted>" and not after "=",
// where it opens a quoted value. A "<redacted>" just before the "@" is the
// rules' own user part and begins the rest.
size_t restStart(const std::string& text, size_t from, size_t at) {
  if (markerBefore(text, from, at)) return at - kMarkerLength;
  size_t i = at;
  bool pastMarker = false;
  while (i > from) {
    if (text[i - 1] == '>' && markerBefore(text, from, i)) {
      i -= kMarkerLength;
      pastMarker = true;
    } else if (text[i - 1] == '\'' && !pastMarker && !(i - 1 > from && text[i - 2] == '=')) {
      i--;
    } else if (endsRun(text[i - 1])) {
      break;
    } else {
      i--;
    }
  }
  return i;
}

// Reads the items of a query from text[from] (split at "&" and ";") up to
// the first "#" or where a run would end (an apostrophe as runEnd reads
// it): true when one is "name=value", an "=" after the item's first
// character and then something other than "=" and punctuation. Sets end to
// where the look stopped.
bool holdsNameAndValue(const std::string& text, size_t from, AtLook& at, size_t& end) {
  size_t item = from;  // where the current item begins
  bool named = false;  // past an "=" after the item's first character
  for (end = from; end < text.size() && text[end] != '#'; end++) {
    if (isMarkerAt(text, end)) {
      if (named) return true;
      end += kMarkerLength - 1;
      continue;
    }
    char c = text[end];
    if (endsRun(c) && !(c == '\'' && at.follows(end + 1))) return false;
    if (c == '&' || c == ';') {
      item = end + 1;
      named = false;
    } else if (c == '=') {
      named = named || end > item;
    } else if (named && !isTrailingPunctuation(c)) {
      return true;
    }
  }
  return false;
}

// The first "?", "&" or "#" at or after from that begins a query or a
// fragment holding "name=value" (holdsNameAndValue), or npos. "Continue?
// yes" holds none. When one mark's look finds no such item, none of the
// marks it passed can begin one either, as each reads a tail of the same
// items: the look goes on where it stopped. at is this function's own,
// asked in ascending order over the calls.
size_t findQuery(const std::string& text, size_t from, AtLook& at) {
  for (size_t i = from; i < text.size(); i++) {
    char c = text[i];
    if (c != '?' && c != '&' && c != '#') continue;
    size_t end;
    if (holdsNameAndValue(text, i + 1, at, end)) return i;
    i = end - 1;
  }
  return std::string::npos;
}

// The query text[mark, end), from its "?", "&" or "#", appended to out as
// redactUrl writes a query, with any fragment after it dropped. Whole, as
// "<redacted>" after the mark: a fragment on its own (dropped, it would
// join the text around it, which a second pass might read anew), and a
// query that holds an "@", which may end a user part in a name.
void appendQueryRun(std::string& out, const std::string& text, size_t mark, size_t end) {
  out += text[mark];
  if (text[mark] == '#' || std::find(text.begin() + mark, text.begin() + end, '@') != text.begin() + end) {
    out += RedactedMarker;
    return;
  }
  appendRedactedQuery(out, text, mark + 1, end);
}

// --- The value rule: every word of a field that may be an address.

// The end of the word of a value that starts at from. An apostrophe in it
// ends it, unless it lies in a user part (AtLook) and opens no quoted
// value: one that follows "name=" does.
size_t wordEnd(const std::string& value, size_t from, AtLook& at) {
  size_t name = from;  // the end of the name the word begins with
  while (name < value.size() && (isLetter(value[name]) || isDigit(value[name]) || value[name] == '-' ||
                                 value[name] == '_' || value[name] == '.'))
    name++;
  size_t i = from;
  while (i < value.size()) {
    if (isMarkerAt(value, i)) {
      i += kMarkerLength;
    } else if (value[i] == '\'' && i > from) {
      bool opensValue = i == name + 1 && name > from && value[name] == '=';
      if (opensValue || !at.follows(i + 1)) break;
      i++;
    } else if (endsRun(value[i])) {
      break;
    } else {
      i++;
    }
  }
  return i;
}

// Where the first "scheme://" of word begins (a scheme begins with a
// letter), or npos.
size_t schemeStart(const std::string& word) {
  for (size_t sep = word.find("://"); sep != std::string::npos; sep = word.find("://", sep + 1)) {
    size_t start = schemeBegin(word, 0, sep);
    while (start < sep && !isLetter(word[start])) start++;
    if (start < sep) return start;
  }
  return std::string::npos;
}

// Where the address in word (without its end's punctuation) begins, or
// npos when it is none: from its "scheme://" on, unless a "?", "#" or "@"
// comes first; as a whole when it holds "@" or "?", begins with "//", or
// holds "#" and a "/" or "=".
size_t addressStart(const std::string& word) {
  size_t scheme = schemeStart(word);
  size_t marks = word.find_first_of("?#@");
  if (scheme != std::string::npos && (marks == std::string::npos || marks > scheme)) return scheme;
  if (word.find_first_of("?@") != std::string::npos || word.compare(0, 2, "//") == 0) return 0;
  if (marks != std::string::npos && word.find_first_of("/=") != std::string::npos) return 0;
  return std::string::npos;
}

std::string redactWord(const std::string& word) {
  size_t end = word.size();
  while (end > 0 && isTrailingPunctuation(word[end - 1])) end--;
  std::string core = word.substr(0, end);
  size_t start = addressStart(core);
  if (start == std::string::npos) return word;
  return core.substr(0, start) + redactUrl(core.substr(start)) + word.substr(end);
}

}  // namespace

std::string redactAddressesInValue(const std::string& value) {
  std::string out;
  AtLook at(value);
  size_t pos = 0;
  while (pos < value.size()) {
    if (endsRun(value[pos]) && !isMarkerAt(value, pos)) {
      out += value[pos++];
      continue;
    }
    size_t end = wordEnd(value, pos, at);
    out += redactWord(value.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

namespace {

// One pass of the log rule over text.
std::string redactOnce(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AtLook at(text), queryAt(text);
  size_t pos = 0;
  size_t sep = text.find("://");
  size_t rest = findRest(text, 0);
  size_t query = findQuery(text, 0, queryAt);
  // The nearest of the three comes first (npos is the largest size_t); its
  // run takes in whatever of the others lies in the same word.
  while (true) {
    size_t next = std::min(sep, std::min(rest, query));
    if (next == std::string::npos) break;
    size_t start, end;
    if (next == sep) {
      start = schemeBegin(text, pos, sep);
      end = runEnd(text, sep + 3, at);
    } else if (next == rest) {
      // Written as an address whose user part ends at the "@"; with none
      // before it and no later "@", the "@" stays as it is.
      start = restStart(text, pos, rest);
      end = runEnd(text, rest + 1, at);
      if (start == rest && std::find(text.begin() + rest + 1, text.begin() + end, '@') == text.begin() + end)
        start++;
    } else {
      // What lies before the query stays; the query loses its values.
      start = query;
      end = runEnd(text, query + 1, at);
    }
    out.append(text, pos, start - pos);
    if (next == query) {
      appendQueryRun(out, text, query, end);
    } else {
      appendRedactedUrl(out, text, start, end);
    }
    pos = end;
    if (sep != std::string::npos && sep < pos) sep = text.find("://", pos);
    if (rest != std::string::npos && rest < pos) rest = findRest(text, pos);
    if (query != std::string::npos && query < pos) query = findQuery(text, pos, queryAt);
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

std::string redactAddressesIn(const std::string& text) {
  // A pass that changed nothing is its own second pass. Where one changed
  // something, what it wrote may read anew (a query its redaction wrote
  // before which a look had found none): the rule runs again until the
  // text stands, so that the rule's output is its own output.
  std::string out = redactOnce(text);
  if (out == text) return out;
  for (int pass = 0; pass < 4; pass++) {
    std::string again = redactOnce(out);
    if (again == out) break;
    out.swap(again);
  }
  return out;
}

}  // namespace io
