// Reading the pattern forms and compiling a pattern into its program.
#include <cstring>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Regex.h"
#include "tqcore/base/plat/RegexProgram.h"
#include "tqcore/base/plat/Utf8.h"

namespace plat {

using namespace regexop;

namespace {

// The characters that atom() refuses as plain literals and that Regex::escape prefixes with "\";
// "/" and "-" are not among them.
const char kMetaChars[] = "^$\\.*+?()[]{}|";
// group() refuses a group opened at this depth, so at most 16 groups nest and the recursion
// through alternation() and group() stays bounded.
const int kMaxDepth = 16;

// An inclusive code point range; a class stores each one as a lo, hi pair of program words.
struct Range {
  int32_t lo, hi;
};
const Range kDigit[] = {{0x30, 0x39}};
const Range kSpace[] = {{0x09, 0x0D}, {0x20, 0x20},     {0xA0, 0xA0},     {0x1680, 0x1680},
                        {0x180E, 0x180E}, {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
                        {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
const Range kWord[] = {{0x30, 0x39}, {0x61, 0x7A}, {0x41, 0x5A}, {0x5F, 0x5F}};
// The kNot tables are the exact complements of kDigit, kSpace and kWord over 0 to 0x10FFFF. Only
// classAtom uses them, because inside brackets a shorthand adds plain ranges to the enclosing
// class, while escape() negates with NotClass instead.
const Range kNotDigit[] = {{0x00, 0x2F}, {0x3A, 0x10FFFF}};
const Range kNotSpace[] = {{0x00, 0x08},     {0x0E, 0x1F},     {0x21, 0x9F},     {0xA1, 0x167F},
                           {0x1681, 0x180D}, {0x180F, 0x1FFF}, {0x200B, 0x2027}, {0x202A, 0x202E},
                           {0x2030, 0x205E}, {0x2060, 0x2FFF}, {0x3001, 0xFEFE}, {0xFF00, 0x10FFFF}};
const Range kNotWord[] = {{0x00, 0x2F}, {0x3A, 0x40}, {0x5B, 0x5E}, {0x60, 0x60}, {0x7B, 0x10FFFF}};

struct Shorthand {
  const Range* ranges;
  int count;
};

// The ranges of \d \s \w \D \S \W; count 0 when c names none.
Shorthand shorthand(char c) {
  // Each count must equal its table's length; for example, kSpace has 11 entries and kNotSpace has
  // 12.
  switch (c) {
    case 'd': return {kDigit, 1};
    case 's': return {kSpace, 11};
    case 'w': return {kWord, 4};
    case 'D': return {kNotDigit, 2};
    case 'S': return {kNotSpace, 12};
    case 'W': return {kNotWord, 5};
    default: return {nullptr, 0};
  }
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one code point at p (before end) and advances p; malformed UTF-8
// throws plat::BadUtf8.
int32_t takeCodePoint(const char*& p, const char* end) {
  // An ASCII byte is its own code point; for other lead bytes utf8DecodeTail reads the
  // continuation bytes and moves p past them.
  unsigned char lead = static_cast<unsigned char>(*p++);
  if (lead < 0x80) return lead;
  int32_t c = utf8DecodeTail(lead, p, end - p);
  if (c < 0) throw BadUtf8("Bad UTF-8 string");
  return c;
}

// Reads count hexadecimal digits at p (before end); -1 when they are not there.
int32_t takeHex(const char*& p, const char* end, int count) {
  // The length is checked before any digit is read, and p moves only on success, so a failed read
  // leaves the cursor unchanged.
  if (end - p < count) return -1;
  int32_t v = 0;
  for (int i = 0; i < count; ++i) {
    int d = hexValue(p[i]);
    if (d < 0) return -1;
    // For example, "1F" gives 1, then 1 << 4 | 15 = 0x1F.
    v = v << 4 | d;
  }
  p += count;
  return v;
}

// The escapes that patterns, classes and replacements share: p is on the
// letter after "\", one of c f n r t v x u. Returns the code point.
int32_t takeCommonEscape(const char*& p, const char* end) {
  char c = *p++;
  switch (c) {
    case 'c':
      // The low five bits of the letter give the control code, so "\cJ" and "\cj" both give 10, a
      // line feed.
      if (p == end || !isAsciiLetter(*p)) throw Exception("expected control letter after '\\c'");
      return *p++ & 31;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 'x': {
      int32_t v = takeHex(p, end, 2);
      if (v < 0) throw Exception("expected hex escape after '\\x'");
      return v;
    }
    // Callers come here only after isCommonEscape, so the letter left over is 'u'.
    default: {  // 'u'
      int32_t v = takeHex(p, end, 4);
      if (v < 0) throw Exception("expected Unicode escape after '\\u'");
      if (v >= 0xDC00 && v <= 0xDFFF) throw Exception("unexpected low surrogate");
      if (v < 0xD800 || v > 0xDBFF) return v;
      int32_t low = -1;
      if (end - p >= 2 && p[0] == '\\' && p[1] == 'u') {
        const char* q = p + 2;
        low = takeHex(q, end, 4);
        // p moves past the second escape only when it holds a low surrogate; otherwise the
        // exception below is thrown.
        if (low >= 0xDC00 && low <= 0xDFFF) p = q;
        else low = -1;
      }
      if (low < 0) throw Exception("expected low surrogate after high surrogate");
      return (((v & 0x3FF) << 10) | (low & 0x3FF)) + 0x10000;
    }
  }
}

// The c test is needed because strchr also finds the terminating NUL, which would otherwise count
// as an escape letter.
bool isCommonEscape(char c) { return c && strchr("cfnrtvxu", c); }

}  // namespace

// Compiles one body [p, end) into re's program.
class RegexCompiler {
public:
  // Compiles [begin, end) with flags into a new regex.
  static RegexPtr build(const char* begin, const char* end, int flags, bool slashDelimited) {
    // The RegexPtr owns the regex while it compiles, so an exception thrown by the compiler frees
    // it.
    RegexPtr re(new Regex);
    re->flags_ = flags;
    // This is only a capacity estimate; the compiler patches words by index, so growing past it
    // changes nothing.
    re->program.reserve(4 * (end - begin) + 56);
    RegexCompiler(*re, begin, end, slashDelimited).compileProgram();
    return re;
  }

private:
  RegexCompiler(Regex& re, const char* begin, const char* end, bool slashDelimited)
      : re_(re), prog_(re.program), p_(begin), end_(end), slash_(slashDelimited) {}

  // Words 0 to 2 form the search prefix. The SplitLazy at word 1 (searchEntry) prefers word 3,
  // whose Save 0 starts a match here, over word 0, whose Any skips one code point and falls back
  // to word 1, so earlier starts win. Word 5 jumps to the body. Whole-text matching enters the
  // body directly and skips both.
  void compileProgram() {
    emit(Any);
    emit(SplitLazy);
    emit(0);
    emit(Save);
    emit(0);
    int jump = emit(0);
    int entry = alternation();
    // The top-level alternation stops at an unmatched ')': "a)b" leaves ")b".
    if (p_ < end_) throw Exception(0, "trailing characters: \"%.*s\"", int(end_ - p_), p_);
    // A jump is stored as a non-positive word holding the negated target; the matcher treats every
    // word <= 0 as a jump.
    prog_[jump] = -entry;
    re_.entry = entry;
    // The body falls through to Save 1, and passing the last word of the program is a match.
    emit(Save);
    emit(1);
  }

  int here() const { return int(prog_.size()); }
  // Returns the index of the word it appended, so that placeholders can be patched later.
  int emit(int32_t word) {
    prog_.push_back(word);
    return here() - 1;
  }
  bool ignoreCase() const { return (re_.flags_ & Regex::FlagIgnoreCase) != 0; }
  bool at(char c) const { return p_ < end_ && *p_ == c; }

  int alternation() {
    int entry = sequence();
    while (at('|')) {
      ++p_;
      // Layout: the left side falls through to word p, a jump to the end; p + 1 is a Split whose
      // operand is the left entry; p + 3 jumps to the right entry. The right side falls through to
      // the end.
      int p = emit(0);
      emit(Split);
      emit(entry);
      emit(0);
      int next = sequence();
      prog_[p] = -here();
      prog_[p + 3] = -next;
      // The Split becomes the entry, so "a|b|c" tries a, then b, then c.
      entry = p + 1;
    }
    return entry;
  }

  bool atSequenceEnd() const {
    return p_ >= end_ || *p_ == '|' || *p_ == ')' || (slash_ && *p_ == '/');
  }

  // Terms are laid out one after another. Each term after the first is reached through a jump,
  // because a quantified term's entry can lie after its atom. An empty sequence returns here(),
  // the code that comes next.
  int sequence() {
    int entry = -1;
    while (!atSequenceEnd()) {
      if (entry < 0) {
        entry = term();
      } else {
        int jump = emit(0);
        prog_[jump] = -term();
      }
    }
    return entry < 0 ? here() : entry;
  }

  int term() {
    // Anchors return without looking for a quantifier, so "^*" fails in atom() with "unexpected
    // metacharacter '*'".
    if (at('^')) {
      ++p_;
      return emit(LineStart);
    }
    if (at('$')) {
      ++p_;
      return emit(LineEnd);
    }
    int e = atom();
    if (p_ >= end_) return e;
    char q = *p_;
    if (q == '{') throw Exception("unsupported UNSAFE counted quantifier");
    if (q != '*' && q != '+' && q != '?') return e;
    ++p_;
    int32_t split = Split;
    if (at('?')) {
      ++p_;
      split = SplitLazy;
    }
    // For "*", the Split comes after the atom: its operand loops back to the atom, its next word
    // leaves, and the atom falls through into the Split. The Split is the entry, so zero passes
    // are possible.
    if (q == '*') {
      int p = emit(split);
      emit(e);
      return p;
    }
    // For "+", the entry is the atom itself, so one pass is made before the Split chooses.
    if (q == '+') {
      emit(split);
      emit(e);
      return e;
    }
    // For "?", word p jumps to p + 3. The atom, placed before p, falls through to p and leaves,
    // instead of falling back into the entry Split at p + 1.
    int p = emit(-(here() + 3));
    emit(split);
    emit(e);
    return p + 1;
  }

  int literal(int32_t c) {
    int p = emit(ignoreCase() ? CharFold : Char);
    emit(c);
    return p;
  }

  int atom() {
    char c = *p_;
    if (c == '(') return group();
    if (c == '.') {
      ++p_;
      return emit((re_.flags_ & Regex::FlagDotAll) ? Any : AnyButLineEnd);
    }
    if (c == '[') {
      ++p_;
      return charClass();
    }
    if (c == '\\') {
      ++p_;
      return escape();
    }
    // The metacharacters that reach this point are ']', '{', '}' and a quantifier at the start of
    // a term; "*a" is refused here.
    if (strchr(kMetaChars, c)) throw Exception(0, "unexpected metacharacter '%c'", c);
    int32_t cp = takeCodePoint(p_, end_);
    // Bodies read by parse and parseSubstitution may not hold a literal line break; compile
    // accepts one.
    if (slash_ && isRegexLineTerminator(cp)) throw Exception("illegal line break in literal");
    return literal(cp);
  }

  int group() {
    ++p_;
    bool capture = true;
    // "(?:" makes the group non-capturing. Any other "(?" leaves "?" as the first atom, which
    // atom() refuses as a metacharacter.
    if (end_ - p_ >= 2 && p_[0] == '?') {
      if (p_[1] == '=' || p_[1] == '!') throw Exception(0, "unsupported lookahead assertion '(?%c...'", p_[1]);
      if (p_[1] == ':') {
        capture = false;
        p_ += 2;
      }
    }
    if (depth_ >= kMaxDepth) throw Exception("unsupported depth of nested expressions");
    // Layout: a three-word SaveUnset or Unset (opcode, first slot, count), a jump to the content's
    // entry, the content, and for a capturing group Save 2g + 1. Group g uses slots 2g and 2g + 1.
    int start = here();
    int g = 0;
    if (capture) {
      g = ++re_.groupCount_;
      emit(SaveUnset);
      emit(2 * g);
    } else {
      emit(Unset);
      // A non-capturing group clears slots from the start slot of the next group number, which is
      // its first inner group.
      emit(2 * (re_.groupCount_ + 1));
    }
    int kWord = emit(0);
    int groupsBefore = re_.groupCount_;
    int jump = emit(0);
    ++depth_;
    int content = alternation();
    --depth_;
    if (!at(')')) throw Exception("expected closing ')'");
    ++p_;
    prog_[jump] = -content;
    int inner = re_.groupCount_ - groupsBefore;
    // This is how many slots to clear each time the group is entered: for a capturing group, its
    // own end slot plus both slots of every nested group. Group 1 holding groups 2 and 3 clears 5
    // slots, 3 to 7, so a repeated group drops the captures of its earlier pass.
    prog_[kWord] = capture ? 1 + 2 * inner : 2 * inner;
    if (capture) {
      emit(Save);
      emit(2 * g + 1);
    }
    return start;
  }

  // Outside brackets; p_ is after the "\".
  int escape() {
    if (p_ >= end_) throw Exception("unterminated escape sequence");
    char c = *p_;
    // Outside brackets \b and \B are assertions; classAtom reads \b as a backspace.
    if (c == 'b' || c == 'B') {
      ++p_;
      return emit(c == 'b' ? WordBoundary : NotWordBoundary);
    }
    if (c == '0') {
      ++p_;
      // "\0" alone is NUL; "\01" throws.
      if (p_ < end_ && isDigit(*p_)) throw Exception("illegal decimal escape sequence");
      return literal(0);
    }
    if (c >= '1' && c <= '9') throw Exception("unsupported UNSAFE backreference");
    Shorthand sh = shorthand(c);
    if (sh.count) {
      ++p_;
      // \D \S \W are the negated classes of \d \s \w.
      bool negated = c == 'D' || c == 'S' || c == 'W';
      // c + 32 is the lowercase letter, so "\D" emits a NotClass over kDigit's single range.
      if (negated) sh = shorthand(char(c + 32));
      int p = emit(negated ? NotClass : Class);
      emit(sh.count);
      for (int i = 0; i < sh.count; ++i) {
        emit(sh.ranges[i].lo);
        emit(sh.ranges[i].hi);
      }
      return p;
    }
    if (isCommonEscape(c)) return literal(takeCommonEscape(p_, end_));
    if (isAsciiLetter(c)) throw Exception(0, "invalid escape sequence '\\%c'", c);
    // Any other non-letter after "\", such as "\." or "\/", stands for itself.
    return literal(takeCodePoint(p_, end_));
  }

  // One class atom: a code point (returned), or a shorthand whose ranges are
  // added at once (returns -1).
  int32_t classAtom(int& pairs) {
    if (*p_ != '\\') return takeCodePoint(p_, end_);
    ++p_;
    if (p_ >= end_) throw Exception("unterminated escape sequence");
    char c = *p_;
    if (c == 'b') {
      ++p_;
      return 8;
    }
    Shorthand sh = shorthand(c);
    if (sh.count) {
      ++p_;
      // Inside brackets the whole class shares one Class or NotClass opcode, so "\D" adds the
      // ranges of kNotDigit instead.
      for (int i = 0; i < sh.count; ++i) addRange(sh.ranges[i].lo, sh.ranges[i].hi, pairs);
      return -1;
    }
    if (isCommonEscape(c)) return takeCommonEscape(p_, end_);
    if (c == '0') {
      ++p_;
      if (p_ < end_ && isDigit(*p_)) throw Exception("illegal decimal escape sequence");
      return 0;
    }
    if (isDigit(c) || isAsciiLetter(c)) throw Exception(0, "invalid class escape sequence '\\%c'", c);
    return takeCodePoint(p_, end_);
  }

  void addRange(int32_t lo, int32_t hi, int& pairs) {
    emit(lo);
    emit(hi);
    ++pairs;
  }

  // After the "[".
  int charClass() {
    // Layout: the opcode, a pair count patched at the end, then the lo, hi pairs.
    int start = emit(Class);
    int countWord = emit(0);
    // "[^" switches to NotClass, which matches code points in none of the ranges. "[]" has no
    // ranges and matches nothing; "[^]" matches any code point.
    if (at('^')) {
      ++p_;
      prog_[start] = NotClass;
    }
    int pairs = 0;
    for (;;) {
      if (p_ >= end_) throw Exception("expected closing ']'");
      if (*p_ == ']') {
        ++p_;
        break;
      }
      int32_t a = classAtom(pairs);
      if (a < 0) continue;
      // A "-" forms a range only when something other than "]" follows, so "[a-]" holds 'a' and
      // '-'.
      if (end_ - p_ >= 2 && p_[0] == '-' && p_[1] != ']') {
        ++p_;
        int32_t b = classAtom(pairs);
        // For "[a-\d]" the digit ranges were already added by classAtom, so 'a' and '-' become
        // single code points.
        if (b < 0) {
          addRange(a, a, pairs);
          addRange('-', '-', pairs);
        } else {
          addRange(a, b, pairs);  // a start above the end matches nothing
        }
      } else {
        addRange(a, a, pairs);
      }
    }
    prog_[countWord] = pairs;
    return start;
  }

  Regex& re_;
  // This is a reference into re.program; words are addressed by index, since push_back may
  // reallocate.
  std::vector<int32_t>& prog_;
  const char* p_;
  const char* end_;
  bool slash_;
  // The nesting depth of the group being compiled, checked against kMaxDepth.
  int depth_ = 0;
};

namespace {

// Skips one code point at p (malformed UTF-8 throws plat::BadUtf8).
void skipCodePoint(const char*& p) { takeCodePoint(p, p + strlen(p)); }

// p is after the opening "/"; leaves p on the closing "/".
void scanBody(const char*& p) {
  // This only finds the closing "/", an unescaped one outside brackets, checking the UTF-8 on the
  // way; the compiler checks the syntax later. In "/[/]/" the body is "[/]".
  for (;;) {
    if (!*p) throw Exception("expected terminating '/'");
    if (*p == '/') return;
    if (*p == '\\') {
      ++p;
      if (!*p) throw Exception("unterminated escape sequence");
      skipCodePoint(p);
    } else if (*p == '[') {
      ++p;
      for (;;) {
        if (!*p) throw Exception("expected terminating ']'");
        if (*p == ']') {
          ++p;
          break;
        }
        // An escaped "]" inside brackets does not close the class.
        if (*p == '\\') {
          ++p;
          if (!*p) throw Exception("unterminated escape sequence");
        }
        skipCodePoint(p);
      }
    } else {
      skipCodePoint(p);
    }
  }
}

// p is after the "/" that ends the body; leaves p on the closing "/".
void scanReplacement(const char*& p, DString& out) {
  // Escapes such as "\n" are decoded, "\/" and "\\" give the character itself, and "$" sequences
  // are copied untouched for the substitution.
  for (;;) {
    if (!*p) throw Exception("expected terminating '/'");
    if (*p == '/') return;
    if (*p != '\\') {
      const char* start = p;
      skipCodePoint(p);
      out.append(start, int(p - start));
      continue;
    }
    ++p;
    if (!*p) throw Exception("unterminated escape sequence");
    const char* end = p + strlen(p);
    if (isCommonEscape(*p)) {
      out.appendChar(takeCommonEscape(p, end));
    } else if (isAsciiLetter(*p)) {
      throw Exception(0, "invalid escape sequence '\\%c'", *p);
    } else {
      const char* start = p;
      skipCodePoint(p);
      out.append(start, int(p - start));
    }
  }
}

int readFlags(const char*& p) {
  int flags = 0;
  // The whole run of letters, digits and "_" is read, so "/a/i2" throws "invalid flag '2'" instead
  // of stopping after the i.
  while (isAsciiLetter(*p) || isDigit(*p) || *p == '_') {
    char c = *p;
    int bit = c == 'i' ? Regex::FlagIgnoreCase : c == 'm' ? Regex::FlagMultiline : c == 's' ? Regex::FlagDotAll : 0;
    // g and y are tested before the bit check; their bit is 0, so they would otherwise report
    // "invalid flag".
    if (c == 'g' || c == 'y') throw Exception(0, "unsupported flag '%c'", c);
    if (!bit || (flags & bit)) throw Exception(0, "invalid flag '%c'", c);
    flags |= bit;
    ++p;
  }
  return flags;
}

}  // namespace

void RegexDeleter::operator()(Regex* re) const { delete re; }

RegexPtr Regex::compile(const char* pattern, int flags) {
  // A null pattern compiles as the empty pattern.
  if (!pattern) pattern = "";
  return RegexCompiler::build(pattern, pattern + strlen(pattern), flags, false);
}

RegexPtr Regex::parse(const char*& cursor) {
  const char* p = cursor;
  if (*p != '/') throw Exception("expected '/'-delimited regex");
  const char* body = ++p;
  scanBody(p);
  // bodyEnd is on the closing "/"; p++ moves to the flags.
  const char* bodyEnd = p++;
  int flags = readFlags(p);
  RegexPtr re = RegexCompiler::build(body, bodyEnd, flags, true);
  // The cursor advances only after a successful compile; on an exception it still points at the
  // "/".
  cursor = p;
  return re;
}

RegexPtr Regex::parseSubstitution(const char*& cursor, String& replacement) {
  const char* p = cursor;
  // p[1] is read only when p[0] is 's', through short-circuit evaluation.
  if (p[0] != 's' || p[1] != '/') throw Exception("expected 's/../../' substitution");
  p += 2;
  const char* body = p;
  scanBody(p);
  const char* bodyEnd = p++;
  DString text;
  scanReplacement(p, text);
  // Steps over the third "/".
  ++p;
  int flags = readFlags(p);
  RegexPtr re = RegexCompiler::build(body, bodyEnd, flags, true);
  // replacement is assigned only after the compile succeeds.
  replacement = String::adopt(text.release());
  cursor = p;
  return re;
}

String Regex::escape(const char* text, bool slashDelimited) {
  DString out;
  const char* p = text ? text : "";
  const char* end = p + strlen(p);
  bool first = true;
  while (p < end) {
    unsigned char lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
      char c = char(lead);
      ++p;
      if (first && isDigit(c)) {
        out.append("\\u003");
        out.append(&c, 1);
      } else if (strchr(kMetaChars, c)) {
        out.append("\\");
        out.append(&c, 1);
      } else if (slashDelimited && c == '\n') {
        out.append("\\n");
      } else if (slashDelimited && c == '\r') {
        out.append("\\r");
      } else if (slashDelimited && c == '/') {
        out.append("\\/");
      } else {
        out.append(&c, 1);
      }
    } else {
      const char* start = p++;
      int32_t c = utf8DecodeTail(lead, p, end - p);
      // A malformed sequence becomes "[]", a class with no ranges, so the escaped pattern cannot
      // match at that point.
      if (c < 0) out.append("[]");
      else if (slashDelimited && c == 0x2028) out.append("\\u2028");
      else if (slashDelimited && c == 0x2029) out.append("\\u2029");
      else out.append(start, int(p - start));
    }
    first = false;
  }
  return String::adopt(out.release());
}

}  // namespace plat
