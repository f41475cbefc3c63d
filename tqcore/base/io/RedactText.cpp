#include "tqcore/base/io/RedactText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tqcore/base/io/ByteSet.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/io/SecretName.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogTextFilter.h"

// The looks below that read a text once are asked for places in the order
// they rely on; builds with assertions check it.
#ifdef NDEBUG
#define REDACT_CHECK_ORDER(expr) ((void)0)
#else
#define REDACT_CHECK_ORDER(expr) PLAT_ASSERT(expr)
#endif

// What every helper here keeps, so that both rules keep it:
// - No address is read across a word end (plat::isWordEnd), so that what
//   follows a word end never changes what the rules make of the text
//   before it.
// - A text with nothing to hide stays as it is: a word is rewritten only
//   where it holds a user part, a query's or fragment's value, an
//   authority that reads as no host and port, a credential's value, or
//   (written as "%XX", so that none starts a false line) a control byte
//   inside an address.
// - The rules read their own output as they read its source: a
//   "<redacted>" is part of its word, one just before an "@" is a user part
//   they wrote, and a query item's value counts as one where the query's
//   redaction writes "name=<redacted>" for it. So a second pass over the
//   log rule's output changes nothing: a log record is filtered again when
//   the store replays it, and the log rule's tests and fuzz target fail on
//   any text whose output a second pass would change. The value rule's
//   output passes it again unchanged unless the value held "redacted" of
//   its own (RedactText.h).
// Each helper below decides one thing; redactUrl (RedactUrl.h) decides
// what of an address is shown.

namespace io {

namespace {

using std::string_view;

constexpr size_t npos = string_view::npos;
const size_t kMarkerLength = sizeof RedactedMarker - 1;

constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool isMarkerAt(string_view text, size_t i) {
  return text[i] == '<' && text.compare(i, kMarkerLength, RedactedMarker) == 0;
}

// Whether a "<redacted>" that lies at or after from ends just before
// text[at].
bool markerBefore(string_view text, size_t from, size_t at) {
  return at - from >= kMarkerLength && text.compare(at - kMarkerLength, kMarkerLength, RedactedMarker) == 0;
}

// The classes of a byte that the loops below ask of every byte, in one
// table.
enum ByteClass : uint8_t {
  // What ends an address, a query and a value's word: a word end, a quote
  // or an angle bracket. Any other byte, a NUL, "\v" or "\f" among them,
  // stays inside, so that a user part keeps its "@".
  EndsRun = 1,
  // Punctuation at a run's end belongs to the sentence or bracket around
  // it.
  Trailing = 2,
  // What no query item's rest holds: a path, an address or a host with a
  // port holds one of them.
  NoItemRest = 4,
  // What a look over a query's items stops at: "#&;=", punctuation and a
  // run's end.
  ItemMark = 8,
  // A scheme's characters: letters, digits, "+", "-" and ".".
  SchemeChar = 16,
};

// The bytes that end a run: the word ends, the quotes and the angle
// brackets.
using RunEnds = ByteSet<false, ' ', '\t', '\r', '\n', '"', '\'', '`', '<', '>'>;

constexpr bool holdsEveryWordEnd() {
  for (int c = 0; c < 256; c++)
    if (plat::isWordEnd(char(c)) && !RunEnds::holds(char(c))) return false;
  return true;
}
static_assert(holdsEveryWordEnd(), "a word end ends every run");

struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 256; c++) {
      char b = char(c);
      if (RunEnds::holds(b)) of[c] |= EndsRun;
      if (b == '.' || b == ',' || b == ';' || b == ':' || b == '!' || b == '?' || b == ')' || b == ']' || b == '}')
        of[c] |= Trailing;
      if (b == '/' || b == '?' || b == '#' || b == ':' || b == '@') of[c] |= NoItemRest;
      if ((of[c] & (EndsRun | Trailing)) || b == '#' || b == '&' || b == ';' || b == '=') of[c] |= ItemMark;
      if (isLetter(b) || isDigit(b) || b == '+' || b == '-' || b == '.') of[c] |= SchemeChar;
    }
  }
};

constexpr ByteClasses kClasses;

bool isA(char c, ByteClass cls) { return kClasses.of[static_cast<unsigned char>(c)] & cls; }

bool endsRun(char c) { return isA(c, EndsRun); }

// Whether text[at - 1] ends a run before text[at]: a run end that is not
// the ">" of a "<redacted>".
bool runEndsBefore(string_view text, size_t at) {
  return endsRun(text[at - 1]) && !(text[at - 1] == '>' && markerBefore(text, 0, at));
}

bool isTrailingPunctuation(char c) { return isA(c, Trailing); }

bool isSchemeChar(char c) { return isA(c, SchemeChar); }

// Where the scheme before text[sep] ("://") begins, not before from: the
// scheme characters before it, less a "%XX" these rules wrote for a control
// byte.
size_t schemeBegin(string_view text, size_t from, size_t sep) {
  size_t start = sep;
  while (start > from && isSchemeChar(text[start - 1])) start--;
  // "%" is no scheme character: a "%XX" can only stand just before start.
  if (start > from && text[start - 1] == '%' && sep - start >= 2 && isHexDigit(text[start]) &&
      isHexDigit(text[start + 1]))
    start += 2;
  return start;
}

// Whether an apostrophe just before a place belongs to a user part (RFC
// 3986 lets one stand there unencoded): an "@" follows before the run
// would end. "/", "?" and "#" do not stop the look (a password may hold
// them raw); "<" does, so that a "<redacted>@" after a quote joins
// nothing, and so does a "://", whose "@" is that later address's. Places
// are asked in ascending order, so that a look that ended at or past the
// place asked answers again and a text is looked through once: a place
// below the last one asked could lie before a stop that look passed over.
class AtLook {
public:
  explicit AtLook(string_view text) : text_(text) {}

  bool follows(size_t from) {
    REDACT_CHECK_ORDER(!looked_ || from >= asked_);
    asked_ = from;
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
  string_view text_;
  bool looked_ = false;
  size_t asked_ = 0;  // the last place asked
  size_t end_ = 0;    // where the last look stopped
  bool at_ = false;
};

// Where a run (an address, a rest or a query) that goes on at from ends,
// less the punctuation at its end.
size_t runEnd(string_view text, size_t from, AtLook& at) {
  size_t i = from;
  const size_t size = text.size();
  while (i < size) {
    i = findFirstOf<RunEnds>(text.data(), i, size);
    if (i == size) break;
    char c = text[i];
    if (isMarkerAt(text, i)) {
      i += kMarkerLength;
    } else if (c == '\'' && at.follows(i + 1)) {
      i++;
    } else {
      break;
    }
  }
  while (i > from && isTrailingPunctuation(text[i - 1])) i--;
  return i;
}

// --- The log rule: addresses, their rests and queries in a sentence.

// The next place of one byte at or after a place, found with memchr and
// kept until a place past it is asked, so that a text is searched once.
// A place asked below the last one is answered from the last: what lies
// between was judged already (QueryLook asks lower again after a run that
// ended before the places it had looked at, whose bytes it judged then).
class NextByte {
public:
  NextByte(string_view text, char byte) : text_(text), byte_(byte) {}

  size_t at(size_t from) {
    if (known_ && (found_ == npos || found_ >= from)) return found_;
    known_ = true;
    const void* p = from < text_.size() ? memchr(text_.data() + from, byte_, text_.size() - from) : nullptr;
    found_ = p ? size_t(static_cast<const char*>(p) - text_.data()) : npos;
    return found_;
  }

private:
  string_view text_;
  char byte_;
  bool known_ = false;
  size_t found_ = npos;
};

bool isHostChar(char c) {
  return isLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
         c == '[' || c == ']' || c == ':';
}

// Whether the "@" at text[at] begins an address's rest: a host follows it,
// and after the host a path, query or fragment, or the host ends in a port
// of digits where the word ends ("pw@proxy:3128"). An e-mail address
// ("me@mail.example") has neither.
bool restFollows(string_view text, size_t at) {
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
// None is looked for at limit or after (a run that begins there comes
// first): limit stands for them.
size_t findRest(string_view text, size_t from, size_t limit, NextByte& ats) {
  for (size_t at = ats.at(from); at < limit; at = ats.at(at + 1))
    if (restFollows(text, at) || markerBefore(text, from, at)) return at;
  return limit;
}

// Where the rest whose "@" is text[at] begins, not before from: its word's
// start, a "<redacted>" in it included, and an apostrophe too (AtLook has
// found the "@" after it) but not past a "<redacted>" and not after "=",
// where it opens a quoted value. A "<redacted>" just before the "@" is the
// rules' own user part and begins the rest.
size_t restStart(string_view text, size_t from, size_t at) {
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

// What a look over a query's items from a place found.
struct ItemLook {
  bool value = false;    // an item is "name=value", as the query's redaction reads one
  size_t end = 0;        // where the look stopped: a value, a "#" or the run's end
  size_t content = npos; // the last byte before end that is no punctuation, or npos
};

// Reads the items of a query from text[from] (split at "&" and ";") up to
// the first "#" or where a run would end (an apostrophe as runEnd reads
// it), or with oneItem to the first item's end (past it while what follows
// decides whether that item's value of punctuation is inside the run: "t=?"
// holds one in "t=?;e" and none in "t=?;"). An item holds a value
// where redactUrl writes it as "name=<redacted>": an "=" after its first
// character (or named: from is past it), and after that "=" a byte other
// than "=" that the run's end punctuation does not take off: a byte that
// is no punctuation, or punctuation with such a byte after it in the run.
ItemLook lookAtItems(string_view text, size_t from, AtLook& at, bool named = false, bool oneItem = false) {
  ItemLook look;
  size_t item = from;            // where the current item begins
  bool otherThanEquals = false;  // past the "=", a byte other than "=" (punctuation so far)
  bool pending = false;          // an earlier item's value of punctuation only
  size_t i = from;
  for (; i < text.size(); i++) {
    // Most bytes are none of the marks, punctuation or a run's end: a
    // value's byte once past the "=".
    if (!isA(text[i], ItemMark)) {
      look.content = i;
      if (named || pending) {
        look.value = true;
        break;
      }
      continue;
    }
    if (text[i] == '#') break;
    if (isMarkerAt(text, i)) {
      look.content = i;
      if (named || pending) {
        look.value = true;
        break;
      }
      i += kMarkerLength - 1;
      continue;
    }
    char c = text[i];
    if (endsRun(c) && !(c == '\'' && at.follows(i + 1))) break;
    bool punctuation = isTrailingPunctuation(c);
    if (!punctuation) {
      look.content = i;
      // The earlier value's punctuation is inside the run.
      if (pending || (c == '&' && named && otherThanEquals)) {
        look.value = true;
        break;
      }
    }
    if (c == '&' || c == ';') {
      pending = pending || (named && otherThanEquals);
      if (oneItem && !pending) break;
      item = i + 1;
      named = otherThanEquals = false;
    } else if (!named) {
      named = c == '=' && i > item;
    } else if (!punctuation && (c != '=' || otherThanEquals)) {
      look.value = true;
      break;
    } else if (c != '=') {
      otherThanEquals = true;
    }
  }
  // A "#" inside the run keeps the punctuation before it.
  if (!look.value && i < text.size() && text[i] == '#' && (pending || (named && otherThanEquals)))
    look.value = true;
  look.end = i;
  return look;
}

// For places asked in ascending order, where the word that holds one
// begins and what lies between: a "/", and any byte that no query item's
// rest holds ("/", "?", "#", ":", "@"). Each byte is looked at once: the
// look goes back from the place to a run's end or the last place asked,
// and what it found before that comes from the looks before.
class WordLook {
public:
  explicit WordLook(string_view text) : text_(text) {}

  void lookBefore(size_t place) {
    REDACT_CHECK_ORDER(place >= asked_);
    size_t k = place;
    bool slash = false, itemRest = true;
    while (k > asked_) {
      char c = text_[k - 1];
      if (endsRun(c)) {
        if (c != '>' || !markerBefore(text_, 0, k)) break;
        k -= kMarkerLength;
        continue;
      }
      slash = slash || c == '/';
      itemRest = itemRest && !isA(c, NoItemRest);
      k--;
    }
    if (k > asked_ || k == 0) {
      start_ = k;
      slash_ = slash;
      itemRest_ = itemRest;
    } else {
      slash_ = slash_ || slash;
      itemRest_ = itemRest_ && itemRest;
    }
    asked_ = place;
  }

  size_t start() const { return start_; }
  bool slash() const { return slash_; }
  bool itemRest() const { return itemRest_; }

private:
  string_view text_;
  size_t asked_ = 0;
  size_t start_ = 0;
  bool slash_ = false, itemRest_ = true;
};

// A query or a query's rest found by QueryLook: its mark ("?", "&", "#";
// npos for an item at a word's start) and where its run begins.
struct Query {
  size_t mark = npos, start = npos;
};

// What a rest ("@") or a query ("?", "&", "#", "=") begins with: where
// none lies before a place, neither begins before it.
using RestAndQueryMarks = ByteSet<false, '@', '?', '&', '#', '='>;
// Those and the ":" of a "://".
using ColonAndMarks = ByteSet<false, ':', '@', '?', '&', '#', '='>;
// What a path, a query or a fragment begins with after a host.
using PathStarts = ByteSet<false, '/', '?', '#'>;
using QueryMarks = ByteSet<false, '?', '#', '&'>;
// What an item after the first begins with ("&" or a fragment's "#"), and
// the bytes that end a run.
using ItemStartsAndRunEnds = ByteSet<false, '&', '#', ' ', '\t', '\r', '\n', '"', '\'', '`', '<', '>'>;

constexpr bool holdsEveryRunEnd() {
  for (int c = 0; c < 256; c++)
    if (RunEnds::holds(char(c)) && !ItemStartsAndRunEnds::holds(char(c))) return false;
  return true;
}
static_assert(holdsEveryRunEnd(), "the look for a later item stops where a run ends");

// Finds, in ascending order, where a query begins:
// - a "?", "&" or "#" with an item that holds a value after it (ItemLook),
//   which a run of the query's rest before it in its word (from the word's
//   start, holding none of "/?#:@") joins for "&" and "#": that text can
//   only be an item's rest, as a line end inside a query leaves it
//   ("8Rw2Zp&x=1");
// - a "?" or "#" after a "/" in its word with anything but punctuation
//   after it ("GET /cb?TOKEN", "mirror.example/cb#TOKEN");
// - an item at a word's start whose name is a credential's (isSecretName),
//   with a value ("state=S" after a line end in "?ticket=T&" LF "state=S");
// - an item at a word's start (its name possibly broken off: "=T&s=S")
//   with an "&" or "#" and an item that holds a value later in its run,
//   whatever lies between ("ket=T/AbQ+Cd/EfR==&state=S",
//   "redirect_uri=http://127.0.0.1:5000/cb&state=S"): the word is a
//   query's items from its start, as a line end inside a query leaves
//   them, and its values are hidden whatever they hold.
// "Continue? yes", "#12", "x=1", "PATH=/usr/bin:/bin" and "a=b?c" begin
// none.
class QueryLook {
public:
  explicit QueryLook(string_view text)
      : text_(text), at_(text), itemAt_(text), laterAt_(text), laterItemAt_(text), words_(text),
        marks_{{text, '?'}, {text, '&'}, {text, '#'}}, equals_(text, '=') {}

  // The first query at or after from (the places asked only grow). None
  // is looked for whose run would begin at limit or after (a run that
  // begins there comes first, and a query's run begins after a ":" or "@"
  // before it): {npos, limit} stands for them.
  Query find(size_t from, size_t limit) {
    size_t item = findItem(from, limit);
    Query mark = findMark(from, item);
    if (item < mark.start) return {npos, item};
    return mark;
  }

private:
  size_t nextMark(size_t from) {
    return std::min(marks_[0].at(from), std::min(marks_[1].at(from), marks_[2].at(from)));
  }

  Query findMark(size_t from, size_t limit) {
    for (size_t i = nextMark(from); i < limit; i = nextMark(i + 1)) {
      // A mark inside the items the last look read begins none of its own
      // (it reads a tail of the same items), but a "?" may still follow a
      // path.
      if (i >= lookEnd_) {
        ItemLook look = lookAtItems(text_, i + 1, at_);
        lookEnd_ = look.end;
        content_ = look.content;
        if (look.value) return withItemRest(i);
      }
      char c = text_[i];
      if ((c == '?' || c == '#') && content_ != npos && content_ > i) {
        words_.lookBefore(i);
        if (words_.slash()) return {i, i};
      }
    }
    return {npos, limit};
  }

  // The query whose mark is text[i], from its word's start when what lies
  // before it there can only be an item's rest.
  Query withItemRest(size_t i) {
    if (text_[i] == '?') return {i, i};
    words_.lookBefore(i);
    if (words_.start() < i && words_.itemRest()) return {i, words_.start()};
    return {i, i};
  }

  // The first item at a word's start at or after from that begins a
  // query: one with a credential's name and a value, or one with another
  // item that holds a value later in its run. Its start, or limit. An
  // item found stays the first for any later place asked before it (a
  // place asked is a run's end, never inside a name), and an "=" judged to
  // begin none is not judged again (what it begins does not depend on the
  // place asked): a query before them may be found again and again.
  size_t findItem(size_t from, size_t limit) {
    if (item_ != npos && item_ >= from) return std::min(item_, limit);
    for (size_t e = equals_.at(std::max(from, judged_)); e < limit; e = equals_.at(judged_)) {
      judged_ = e + 1;
      size_t name = e;
      while (name > from && isShownNameChar(text_[name - 1])) name--;
      if (name > 0 && !runEndsBefore(text_, name)) continue;
      if ((name < e && lookAtItems(text_, e + 1, itemAt_, true, true).value &&
           isSecretName(std::string(text_.substr(name, e - name)))) ||
          itemFollows(e + 1))
        return item_ = name;
    }
    return limit;
  }

  // Whether an "&" or "#" with an item that holds a value after it
  // (ItemLook) lies in the run that goes on at from. A look that found
  // none ended at its run's end, and a later place before there finds none
  // either.
  bool itemFollows(size_t from) {
    if (from < laterEnd_) return false;
    size_t i = from;
    while ((i = findFirstOf<ItemStartsAndRunEnds>(text_.data(), i, text_.size())) < text_.size()) {
      if (text_[i] == '&' || text_[i] == '#') {
        ItemLook look = lookAtItems(text_, i + 1, laterItemAt_, false, true);
        if (look.value) return true;
        i = std::max(i + 1, look.end);
      } else if (isMarkerAt(text_, i)) {
        i += kMarkerLength;
      } else if (text_[i] == '\'' && laterAt_.follows(i + 1)) {
        i++;
      } else {
        break;
      }
    }
    laterEnd_ = i;
    return false;
  }

  string_view text_;
  // Each look over the text asks its own AtLook, in ascending order: the
  // marks' looks over items, the looks at an item at a word's start, and
  // the looks along a run for an "&" and the item after it go each their
  // own way through the text, and one's places may lie below another's.
  AtLook at_, itemAt_, laterAt_, laterItemAt_;
  WordLook words_;
  NextByte marks_[3];
  NextByte equals_;
  size_t item_ = npos;     // the last item findItem found
  size_t judged_ = 0;      // every "=" before it judged to begin no query
  size_t laterEnd_ = 0;    // where the last look for a later item that found none ended
  size_t lookEnd_ = 0;     // where the last look over items stopped
  size_t content_ = npos;  // its last byte that is no punctuation
};

// The query run text[start, end) appended to out as redactUrl writes a
// query, with any fragment after it dropped. mark is its "?", "&" or "#";
// where the run begins before it (or has none, npos), the run is read as
// items from its start. Whole, as "<redacted>" after the mark: a fragment
// on its own (dropped, it would join the text around it, which a second
// pass might read anew), and a query that holds an "@", which may end a
// user part in a name.
void appendQueryRun(TextOut& out, string_view text, size_t mark, size_t start, size_t end) {
  const bool holdsAt = findFirstOf<ByteSet<false, '@'>>(text.data(), start, end) < end;
  if (start != mark) {
    if (holdsAt)
      out.append(RedactedMarker, kMarkerLength);
    else
      appendRedactedQuery(out, text, start, end);
    return;
  }
  out.append(text[mark]);
  if (text[mark] == '#' || holdsAt)
    out.append(RedactedMarker, kMarkerLength);
  else
    appendRedactedQuery(out, text, mark + 1, end);
}

}  // namespace

// --- The value rule: every word of a field that may be an address.

namespace {

// The end of the word of a value that starts at from. An apostrophe in it
// ends it, unless it lies in a user part (AtLook) and opens no quoted
// value: one that follows "name=" does.
size_t wordEnd(string_view value, size_t from, AtLook& at) {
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
size_t schemeStart(string_view word) {
  for (size_t sep = word.find("://"); sep != npos; sep = word.find("://", sep + 1)) {
    size_t start = schemeBegin(word, 0, sep);
    while (start < sep && !isLetter(word[start])) start++;
    if (start < sep) return start;
  }
  return npos;
}

// Where the address in word (without its end's punctuation) begins, or
// npos when it is none: from its "scheme://" on, unless a "?", "#" or "@"
// comes first; as a whole when it holds "@" or "?", begins with "//", or
// holds "#" and a "/" or "=".
size_t addressStart(string_view word) {
  size_t scheme = schemeStart(word);
  size_t marks = word.find_first_of("?#@");
  if (scheme != npos && (marks == npos || marks > scheme)) return scheme;
  if (word.find_first_of("?@") != npos || word.compare(0, 2, "//") == 0) return 0;
  if (marks != npos && word.find_first_of("/=") != npos) return 0;
  return npos;
}

// The word value[begin, end) appended to out, its address redacted.
void appendRedactedWord(TextOut& out, string_view value, size_t begin, size_t end) {
  size_t core = end;
  while (core > begin && isTrailingPunctuation(value[core - 1])) core--;
  size_t start = addressStart(value.substr(begin, core - begin));
  if (start == npos) {
    out.append(value.data() + begin, end - begin);
    return;
  }
  out.append(value.data() + begin, start);
  appendRedactedUrl(out, value, begin + start, core);
  out.append(value.data() + core, end - core);
}

}  // namespace

std::string redactAddressesInValue(string_view value) {
  std::string redacted;
  redacted.reserve(value.size());
  TextOut out(redacted);
  AtLook at(value);
  size_t pos = 0;
  while (pos < value.size()) {
    if (endsRun(value[pos]) && !isMarkerAt(value, pos)) {
      out.append(value[pos++]);
      continue;
    }
    size_t end = wordEnd(value, pos, at);
    appendRedactedWord(out, value, pos, end);
    pos = end;
  }
  out.finish();
  return redacted;
}

// --- The log rule's pass.

namespace {

// The log rule's one pass over a text, appended to an output.
class Pass {
public:
  Pass(string_view text, TextOut& out)
      : text_(text), out_(out), at_(text), ampAt_(text), ats_(text, '@'), queries_(text) {}

  void run() {
    // The nearest comes first (npos is the largest size_t), an address
    // before a rest before a query where one stands for those not looked
    // for; its run takes in whatever of the others lies in the same word.
    size_t sep = text_.find("://");
    size_t rest = findRest(text_, 0, sep, ats_);
    Query query = queries_.find(0, std::min(sep, rest));
    while (true) {
      size_t next = std::min(sep, std::min(rest, query.start));
      if (next == npos) break;
      size_t start, end;
      size_t amp = npos;
      if (next == sep) {
        start = schemeBegin(text_, pos_, sep);
        end = runEnd(text_, sep + 3, at_);
        amp = queryAmp(sep + 3, end);
      } else if (next == rest) {
        // Written as an address whose user part ends at the "@"; with none
        // before it and no later "@", the "@" stays as it is.
        start = restStart(text_, pos_, rest);
        end = runEnd(text_, rest + 1, at_);
        if (start == rest && std::find(text_.begin() + rest + 1, text_.begin() + end, '@') == text_.begin() + end)
          start++;
        amp = queryAmp(rest + 1, end);
      } else {
        // What lies before the query in its word stays, but for an item's
        // rest; the query loses its values.
        start = query.start;
        end = runEnd(text_, query.mark == npos ? start : query.mark + 1, at_);
      }
      out_.append(text_.data() + pos_, start - pos_);
      if (next != sep && next != rest) {
        appendQueryRun(out_, text_, query.mark, start, end);
      } else if (amp != npos && std::find(text_.begin() + amp, text_.begin() + end, '@') != text_.begin() + end) {
        // As redactUrl hides an address with an "@" past its "?": the "@"
        // is in a value, or ends a user part that holds the query.
        if (next == sep) out_.append(text_.data() + start, sep + 3 - start);
        out_.append(RedactedMarker, kMarkerLength);
      } else if (amp != npos) {
        appendRedactedUrl(out_, text_, start, amp);
        appendQueryRun(out_, text_, amp, amp, end);
      } else {
        appendRedactedUrl(out_, text_, start, end);
      }
      pos_ = end;
      // Between runs, up to the next address, mostly plain words: where no
      // byte a rest or a query needs lies before it, none begins there (a
      // look over a few bytes would cost more than the finders' own).
      bool plain = false;
      if (sep < pos_)
        sep = nextAddress(pos_, plain);
      else
        plain = sep != npos && sep - pos_ >= 16 && findFirstOf<RestAndQueryMarks>(text_.data(), pos_, sep) == sep;
      if (rest < pos_) rest = plain ? sep : findRest(text_, pos_, sep, ats_);
      if (query.start < pos_) query = plain ? Query{npos, sep} : queries_.find(pos_, std::min(sep, rest));
    }
    out_.append(text_.data() + pos_, text_.size() - pos_);
  }

private:
  // The "&" that begins the query of the address (or rest) whose host may
  // begin at from and whose run ends at end, or npos: after the first "/"
  // there, with no "?" or "#" before it, the first "&" with an item that
  // holds a value after it (ItemLook), as a raw address in a query's value
  // leaves the items after it ("http://h/cb&state=S").
  size_t queryAmp(size_t from, size_t end) {
    const char* data = text_.data();
    size_t path = findFirstOf<PathStarts>(data, from, end);
    if (path == end || data[path] != '/') return npos;
    for (size_t i = findFirstOf<QueryMarks>(data, path, end); i < end;
         i = findFirstOf<QueryMarks>(data, i + 1, end)) {
      if (data[i] != '&') return npos;
      if (lookAtItems(text_, i + 1, ampAt_, false, true).value) return i;
    }
    return npos;
  }

  // The next "://" at or after from; plain tells that no byte of
  // RestAndQueryMarks lies before it. Addresses mostly lie close together
  // or far apart: the bytes near from are looked at in place for both, the
  // rest with std::string_view::find.
  size_t nextAddress(size_t from, bool& plain) {
    const size_t near = std::min(text_.size(), from + 32);
    size_t i = from;
    for (; (i = findFirstOf<ColonAndMarks>(text_.data(), i, near)) < near; i++) {
      if (text_[i] != ':') break;
      if (text_.size() - i >= 3 && text_[i + 1] == '/' && text_[i + 2] == '/') {
        plain = true;
        return i;
      }
    }
    plain = false;
    return text_.find("://", i);
  }

  string_view text_;
  TextOut& out_;
  AtLook at_, ampAt_;  // runEnd's, and queryAmp's looks over items
  NextByte ats_;
  QueryLook queries_;
  size_t pos_ = 0;
};

}  // namespace

std::string redactAddressesIn(string_view text) {
  std::string redacted;
  redacted.reserve(TextOut::roomFor(text.size()));
  TextOut out(redacted);
  Pass(text, out).run();
  out.finish();
  return redacted;
}

}  // namespace io
