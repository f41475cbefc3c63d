#include "tqcore/base/io/RedactText.h"

#include <algorithm>

#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/plat/LogTextFilter.h"

namespace io {

namespace {

const size_t kMarkerLength = sizeof RedactedMarker - 1;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// Where the scheme before text[sep] ("://") begins, not before from: the
// scheme characters before it, less a "%XX" these rules wrote for a control
// byte (whose digits would otherwise read as a scheme the second time).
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

// A word end (plat::isWordEnd: a blank or a line end, as for the log's
// cut), a quote or an angle bracket ends an address and a value's word;
// no other byte does: a NUL, "\v" or "\f" before an "@" would leave the
// user part to read as a host. Inside the address such a byte is hidden
// with its part or written as "%XX".
bool endsRun(char c) {
  return plat::isWordEnd(c) || c == '"' || c == '\'' || c == '`' || c == '<' || c == '>';
}

// Punctuation that ends a sentence or closes a bracket around an address.
bool isTrailingPunctuation(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' ||
         c == ']' || c == '}';
}

// Whether an "@" comes at or after a place of text before endsRun(c)
// holds for a character other than an apostrophe. Then an apostrophe just
// before that place lies in a user part, which RFC 3986 lets hold it
// unencoded: the address goes on to that "@". A closing quote has no "@" after it
// before the next blank (or other end). "/", "?" and "#" do not stop the
// look, as a password may hold them raw (see redactUrl); "<" does, so that
// a "<redacted>@" this file wrote after a quote joins nothing, and so does
// a "://": the "@" after it belongs to that address, which the rules
// redact on their own (and may leave without its "@"), so that whether
// the apostrophe joins must not hang on it. Places are
// asked in ascending order; a look that ended past the place asked answers
// again without a new one, so that a text is looked through once however
// many apostrophes it holds.
class AtLook {
public:
  explicit AtLook(const std::string& text) : text_(text) {}

  bool follows(size_t from) {
    if (looked_ && from <= end_) return at_;
    looked_ = true;
    for (end_ = from; end_ < text_.size(); end_++) {
      char c = text_[end_];
      if (c == '@' || (c != '\'' && endsRun(c))) break;
      // An "@" past a "://" is that later address's, not the user part's.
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

// The end of the address whose "://" ends at from; punctuation at its end
// is left to the text ("see https://h/p?t=1." keeps its full stop).
size_t runEnd(const std::string& text, size_t from, AtLook& at) {
  size_t i = from;
  while (i < text.size()) {
    if (text[i] == '<' && text.compare(i, kMarkerLength, RedactedMarker) == 0) {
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

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isNameChar(char c) {
  return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// The end of the word of a value that starts at from. An apostrophe in it
// ends it, unless it lies in a user part (AtLook) and opens no quoted
// value: one that follows "name=" does.
size_t wordEnd(const std::string& value, size_t from, AtLook& at) {
  size_t name = from;  // the end of the name the word begins with
  while (name < value.size() && isNameChar(value[name])) name++;
  size_t i = from;
  while (i < value.size()) {
    if (value.compare(i, kMarkerLength, RedactedMarker) == 0) {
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
// npos when it is no address.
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

bool isHostChar(char c) {
  return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
         c == '%' || c == '[' || c == ']' || c == ':';
}

// Whether a host follows the "@" at text[at], and then a path, query or
// fragment: then the "@" ends the user part of an address whose "scheme://"
// (and maybe part of the user part) lies on another line, as when output
// breaks an address at a line end.
bool hostPathFollows(const std::string& text, size_t at) {
  size_t i = at + 1;
  while (i < text.size() && isHostChar(text[i])) i++;
  return i > at + 1 && i < text.size() && (text[i] == '/' || text[i] == '?' || text[i] == '#');
}

// Whether a "<redacted>" that lies at or after from ends just before
// text[at]: a user part these rules wrote.
bool markerBefore(const std::string& text, size_t from, size_t at) {
  return at - from >= kMarkerLength && text.compare(at - kMarkerLength, kMarkerLength, RedactedMarker) == 0;
}

// The first "@" at or after from with a host and a path after it, or
// with a "<redacted>" just before it (whose address the second pass then
// reads as the first did), or npos.
size_t findTail(const std::string& text, size_t from) {
  for (size_t at = text.find('@', from); at != std::string::npos; at = text.find('@', at + 1))
    if (hostPathFollows(text, at) || markerBefore(text, from, at)) return at;
  return std::string::npos;
}

// Where the word that holds the "@" at text[at] begins, not before from;
// a "<redacted>" in it is part of it, and so is an apostrophe with that
// "@" after it as AtLook reads it: not past a "<redacted>" (whose "<"
// ends AtLook's look), and not after "=", where it opens a quoted value
// ("url='u:pw@h/p'"). A "<redacted>" just before the "@" is a user part
// these rules wrote, which begins the address: what lies before it stays
// as they left it.
size_t wordStart(const std::string& text, size_t from, size_t at) {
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

}  // namespace

std::string redactAddressesInValue(const std::string& value) {
  std::string out;
  AtLook at(value);
  size_t pos = 0;
  while (pos < value.size()) {
    if (endsRun(value[pos]) && value.compare(pos, kMarkerLength, RedactedMarker) != 0) {
      out += value[pos++];
      continue;
    }
    size_t end = wordEnd(value, pos, at);
    out += redactWord(value.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

std::string redactAddressesIn(const std::string& text) {
  std::string out;
  AtLook at(text);
  out.reserve(text.size());
  size_t pos = 0;
  size_t sep = text.find("://");
  size_t tail = findTail(text, 0);
  // npos is the largest size_t: the nearer of the two comes first. A
  // "://" before the "@" in the same word makes that "@" the address's.
  while (sep != std::string::npos || tail != std::string::npos) {
    size_t start, end;
    if (sep < tail) {
      start = schemeBegin(text, pos, sep);
      end = runEnd(text, sep + 3, at);
    } else {
      // The rest of an address broken before its "@" or inside its user
      // part: written as an address whose user part ends at the "@".
      start = wordStart(text, pos, tail);
      end = runEnd(text, tail + 1, at);
      // With no user part and no later "@" nothing is hidden before the
      // host: the "@" stays as it is.
      if (start == tail && std::find(text.begin() + tail + 1, text.begin() + end, '@') == text.begin() + end)
        start++;
    }
    out.append(text, pos, start - pos);
    appendRedactedUrl(out, text, start, end);
    pos = end;
    if (sep != std::string::npos && sep < pos) sep = text.find("://", pos);
    if (tail != std::string::npos && tail < pos) tail = findTail(text, pos);
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace io
