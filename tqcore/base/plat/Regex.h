// plat::Regex: regular expressions with the syntax of script languages
// (escapes, classes, groups, greedy and lazy quantifiers, flags i, m and s),
// without backreferences, counted quantifiers and lookahead, which are
// refused when compiling. A pattern compiles into a program of 32-bit words
// that a breadth-first matcher runs without backtracking: matching costs at
// most (text length + 1) x program length steps, whatever the pattern.
// Patterns and texts are UTF-8, matched code point by code point.
//   plat::RegexPtr re = plat::Regex::compile("v(\\d+)\\.(\\d+)");
//   plat::String major = plat::Regex::extractGroup(re.get(), "tq v12.3");  // "12"
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"

namespace plat {

class Regex;

struct RegexDeleter {
  void operator()(Regex* re) const;
};
// The owning pointer every compile and parse operation hands back.
typedef std::unique_ptr<Regex, RegexDeleter> RegexPtr;

class Regex {
public:
  // Flag bits.
  static constexpr int FlagDotAll = 1;      // s: a dot also matches line terminators
  static constexpr int FlagMultiline = 2;   // m: ^ and $ also match at line terminators
  static constexpr int FlagIgnoreCase = 4;  // i: ASCII letters match either case

  // Compiles the whole of pattern ("/" is an ordinary character and line
  // breaks may appear literally). Every fault throws plat::Exception with its
  // text, e.g. "unsupported UNSAFE counted quantifier" for "a{2}" or
  // "trailing characters: \")b\"" for "a)b"; malformed UTF-8 throws
  // plat::BadUtf8 "Bad UTF-8 string".
  static RegexPtr compile(const char* pattern, int flags = 0);
  // Reads "/body/flags" at cursor and leaves cursor after the flags; flags
  // are i, m and s ("g" and "y": "unsupported flag 'g'"; others or a repeat:
  // "invalid flag 'x'"). A literal line break in the body is refused.
  static RegexPtr parse(const char*& cursor);
  // Reads "s/body/replacement/flags" at cursor; replacement receives the
  // decoded replacement text ("$" sequences are kept for the substitution).
  static RegexPtr parseSubstitution(const char*& cursor, String& replacement);
  // Frees the regex; a null pointer does nothing.
  static void destroy(RegexPtr& re) { re.reset(); }

  // A pattern that matches text literally: metacharacters get a "\", a
  // leading digit becomes "\u003N"; slashDelimited also escapes "/" and line
  // terminators. escape("a/b", true) gives "a\/b".
  static String escape(const char* text, bool slashDelimited);

  int groupCount() const { return groupCount_; }
  int flags() const { return flags_; }

  // end null: the text runs to its NUL. True when the whole text matches.
  bool matches(const char* text, const char* end = nullptr) const;
  // True when some part of the text matches.
  bool search(const char* text, const char* end = nullptr) const;
  // Finds the first match: returns its start (null when there is none) and
  // sets *end (in: the text end or null; out: the match end, null when
  // none). For the first min(wanted, groupCount()) groups, starts[i] and
  // ends[i] (ends may be null) receive group i + 1's text, null when it took
  // no part.
  const char* exec(const char* text, const char** end, const char** starts, const char** ends,
                   int wanted) const;
  // A copy of group 1 of the first match; null when there is no match or
  // group 1 took no part.
  static String extractGroup(const Regex* re, const char* text);

  // Append to out the first (replaceFirst) or every (replaceAll) match
  // replaced by templ expanded ("$$" "$", "$&" the match, "$`" and "$'"
  // the text before and after it, "$n" group n); with copyUnmatched the text
  // between matches too. Return the number of matches replaced.
  // x* over "abc" with "-" gives "-a-b-c-".
  int replaceFirst(const char* text, const char* templ, DString& out, bool copyUnmatched) const;
  int replaceAll(const char* text, const char* templ, DString& out, bool copyUnmatched) const;
  // Cuts text at each match and appends to pieces the parts between them,
  // each followed by its match's groups (null for a group that took no
  // part). Empty matches at the start, the end or right after another match
  // do not cut. "abc" split by "" gives a, b, c.
  void split(const char* text, CStrVector& pieces) const;

  // Appends templ expanded for the match [matchStart, matchEnd) of text;
  // groupStarts/groupEnds hold groupCount() entries (null: took no part).
  void expandReplacement(const char* templ, const char* text, const char* textEnd,
                         const char* matchStart, const char* matchEnd, const char* const* groupStarts,
                         const char* const* groupEnds, DString& out) const;

  // The compiled program; entry starts whole-text matching, searchEntry
  // (always 1) searching.
  std::vector<int32_t> program;
  int entry = 0;
  int searchEntry = 1;

private:
  friend class RegexCompiler;
  Regex() {}
  int replace(const char* text, const char* templ, DString& out, bool copyUnmatched, int maxCount) const;

  int groupCount_ = 0;
  int flags_ = 0;
};

}  // namespace plat
