/*
 * Unit tests of plat::Regex. They cover compile and slash-form parse errors by their exact
 * messages, the layout of compiled program words, leftmost-first match and group spans from exec,
 * whole-text match against search, template replacement, split, escaping and group extraction,
 * plus a timing check on nested repetition. Helpers turn exceptions into message strings, or
 * "(compiled)"/"(parsed)" on success, and turn exec results into "[start,end)" strings. Each table
 * row then compares one string.
 */
#include "tqcore/base/plat/Regex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tqcore/base/plat/Exception.h"

namespace {

using plat::Regex;
using plat::RegexPtr;

// The compiled regex is dropped; only whether compile threw, and with what text, matters here.
std::string compileError(const char* pattern, int flags = 0) {
  try {
    Regex::compile(pattern, flags);
  } catch (const plat::Exception& e) {
    return e.str();
  }
  return "(compiled)";
}

std::string parseError(const char* text) {
  try {
    const char* p = text;
    plat::String replacement;
    // Texts starting with 's' or 'x' go to parseSubstitution, so "x/a/b/" checks that a non-'s'
    // prefix gets the substitution message; all others go to parse.
    if (text[0] == 's' || text[0] == 'x') Regex::parseSubstitution(p, replacement);
    else Regex::parse(p);
  } catch (const plat::Exception& e) {
    return e.str();
  }
  return "(parsed)";
}

TEST(Regex, CompileErrorsNameTheirCause) {
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"a{2}", "unsupported UNSAFE counted quantifier"},
      {"(a)\\1", "unsupported UNSAFE backreference"},
      {"a(?=b)", "unsupported lookahead assertion '(?=...'"},
      {"a(?!b)", "unsupported lookahead assertion '(?!...'"},
      {"a**", "unexpected metacharacter '*'"},
      {"*a", "unexpected metacharacter '*'"},
      {"a]", "unexpected metacharacter ']'"},
      {"^*", "unexpected metacharacter '*'"},
      {"(?x)", "unexpected metacharacter '?'"},
      {"(a", "expected closing ')'"},
      {"a)b", "trailing characters: \")b\""},
      {"[ab", "expected closing ']'"},
      {"a\\", "unterminated escape sequence"},
      {"[a\\", "unterminated escape sequence"},
      {"\\q", "invalid escape sequence '\\q'"},
      {"[\\q]", "invalid class escape sequence '\\q'"},
      {"[\\1]", "invalid class escape sequence '\\1'"},
      {"\\01", "illegal decimal escape sequence"},
      {"\\c1", "expected control letter after '\\c'"},
      {"\\x4", "expected hex escape after '\\x'"},
      {"\\u12g4", "expected Unicode escape after '\\u'"},
      {"\\ud800", "expected low surrogate after high surrogate"},
      {"\\ud800\\u0041", "expected low surrogate after high surrogate"},
      {"\\udc00", "unexpected low surrogate"},
      {"a\xff", "Bad UTF-8 string"},
      {"((((((((((((((((a))))))))))))))))", "(compiled)"},
      {"(((((((((((((((((a)))))))))))))))))", "unsupported depth of nested expressions"},
      {"a\nb", "(compiled)"},
  };
  // The table pins the nesting limit: sixteen nested groups compile, seventeen are refused. A raw
  // line feed passes compile, though the slash form refuses it.
  for (const Case& c : cases) EXPECT_EQ(compileError(c.pattern), c.message) << c.pattern;
}

TEST(Regex, SlashFormErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"abc/", "expected '/'-delimited regex"},
      {"/abc", "expected terminating '/'"},
      {"/[a/", "expected terminating ']'"},
      {"/a\\", "unterminated escape sequence"},
      {"/a/ii", "invalid flag 'i'"},
      {"/a/x", "invalid flag 'x'"},
      {"/a/g", "unsupported flag 'g'"},
      {"/a/y", "unsupported flag 'y'"},
      {"/a\nb/", "illegal line break in literal"},
      {"/a)b/", "trailing characters: \")b\""},
      {"x/a/b/", "expected 's/../../' substitution"},
      {"s/a/b", "expected terminating '/'"},
      {"s/a/\\q/", "invalid escape sequence '\\q'"},
      {"s/a/\\c!/", "expected control letter after '\\c'"},
      {"s/a/\\x1/", "expected hex escape after '\\x'"},
      {"s/a/b\xc3/", "Bad UTF-8 string"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

TEST(Regex, ProgramLayout) {
  RegexPtr empty = Regex::compile("");
  // Tracing the words: index 0 consumes any code point and goes on to 1. Index 1 is SplitLazy 0,
  // so it first tries Save 0 at 3, then the jump -6 at 5 to 6. Index 6 is Save 1, and running past
  // the end is a match. searchEntry 1 is thus a lazy skip loop before slot 0; entry 6 starts at
  // the body, which is empty here.
  EXPECT_EQ(empty->program, (std::vector<int32_t>{2, 22, 0, 23, 0, -6, 23, 1}));
  EXPECT_EQ(empty->entry, 6);
  EXPECT_EQ(empty->searchEntry, 1);

  // Entering group 1 unsets its end and the four slots of groups 2 and 3.
  RegexPtr nested = Regex::compile("((a)(b))");
  EXPECT_EQ(nested->groupCount(), 3);
  // Slots 0 and 1 hold the whole match, so group 1 is slots 2 and 3. SaveUnset 2, 5 sets slot 2
  // and unsets slots 3 to 7.
  EXPECT_EQ(std::vector<int32_t>(nested->program.begin() + 6, nested->program.begin() + 10),
            (std::vector<int32_t>{24, 2, 5, -10}));

  // Index 6 is the first body word: CharFold (4) with FlagIgnoreCase, Char (3) without, and Any
  // (2) for a dot under FlagDotAll.
  EXPECT_EQ(Regex::compile("A", Regex::FlagIgnoreCase)->program[6], 4);
  EXPECT_EQ(Regex::compile("A")->program[6], 3);
  EXPECT_EQ(Regex::compile(".", Regex::FlagDotAll)->program[6], 2);

  // a-\d is \d, a and a literal "-".
  RegexPtr cls = Regex::compile("[a-\\d]");
  EXPECT_EQ(std::vector<int32_t>(cls->program.begin() + 6, cls->program.begin() + 14),
            (std::vector<int32_t>{5, 3, '0', '9', 'a', 'a', '-', '-'}));
}

struct Span {
  // Also used for the whole-match span when exec finds nothing.
  int start;  // -1: no match / group took no part
  int end;
};

// Runs exec and gives the match followed by every group as offsets.
std::vector<Span> execSpans(const Regex& re, const char* text) {
  const int n = re.groupCount();
  std::vector<const char*> starts(n + 1), ends(n + 1);
  const char* end = nullptr;
  // A null result means no match; for a group, a null start means it took no part.
  const char* m = re.exec(text, &end, starts.data(), ends.data(), n);
  std::vector<Span> spans;
  spans.push_back(m ? Span{int(m - text), int(end - text)} : Span{-1, -1});
  for (int i = 0; i < n; ++i)
    spans.push_back(starts[i] ? Span{int(starts[i] - text), int(ends[i] - text)} : Span{-1, -1});
  return spans;
}

std::string show(const std::vector<Span>& spans) {
  std::string s;
  // For example, a match and two groups print as "[0,4)[0,1)[1,4)".
  for (const Span& sp : spans) s += "[" + std::to_string(sp.start) + "," + std::to_string(sp.end) + ")";
  return s;
}

// Rows show leftmost-first rather than longest choice. For "(a|ab)(c|bcd)" on "abcd", "a" is tried
// first, "c" fails at 'b' and "bcd" matches, giving groups [0,1) and [1,4) rather than "ab" then
// "c". "a*" on "baaa" takes the empty match at 0. In "(?:(a)|b)+" the second round forgets group
// 1.
TEST(Regex, ExecFollowsLeftmostFirstPriority) {
  struct Case {
    const char* pattern;
    int flags;
    const char* text;
    const char* want;
  } cases[] = {
      {"a*", 0, "baaa", "[0,0)"},
      {"a+", 0, "baaa", "[1,4)"},
      {"a|b|c", 0, "abc", "[0,1)"},
      {"(a|ab)(c|bcd)", 0, "abcd", "[0,4)[0,1)[1,4)"},
      {"a+?", 0, "aaa", "[0,1)"},
      {"(a*?)b", 0, "aab", "[0,3)[0,2)"},
      {"(a)|(b)", 0, "b", "[0,1)[-1,-1)[0,1)"},
      {"(?:(a)|b)+", 0, "ab", "[0,2)[-1,-1)"},
      {"^b", 0, "a\nb", "[-1,-1)"},
      {"^b", Regex::FlagMultiline, "a\nb", "[2,3)"},
      {"a$", 0, "a\nb", "[-1,-1)"},
      {"a$", Regex::FlagMultiline, "a\nb", "[0,1)"},
      {"[A-Z]", Regex::FlagIgnoreCase, "1q", "[1,2)"},
      {"k", Regex::FlagIgnoreCase, "K", "[0,1)"},
      {"\xc3\xa9", Regex::FlagIgnoreCase, "\xc3\x89", "[-1,-1)"},
      {"\\bb", 0, "ab b", "[3,4)"},
      {"\\Bb", 0, "ab b", "[1,2)"},
      {".", 0, "\n\xe2\x80\xa8x", "[4,5)"},
      {".", Regex::FlagDotAll, "\n", "[0,1)"},
      {"[z-a]", 0, "az", "[-1,-1)"},
      {"[^]", 0, "\n", "[0,1)"},
      {"[]", 0, "a", "[-1,-1)"},
      {"\\u00e9+", 0, "x\xc3\xa9\xc3\xa9", "[1,5)"},
      {"\\ud83d\\ude00", 0, "\xf0\x9f\x98\x80", "[0,4)"},
      {"\\d\\s\\w", 0, "a1 _", "[1,4)"},
      {"[\\D]", 0, "12x", "[2,3)"},
      {"x/y", 0, "x/y", "[0,3)"},
  };
  for (const Case& c : cases) {
    RegexPtr re = Regex::compile(c.pattern, c.flags);
    // FlagIgnoreCase folds only ASCII letters, so "é" does not match "É".
    EXPECT_EQ(show(execSpans(*re, c.text)), c.want) << c.pattern << " on " << c.text;
  }
}

TEST(Regex, MalformedBytesMatchOnlyDotAndNegatedClasses) {
  struct Case {
    const char* pattern;
    bool found;
  } cases[] = {
      {"x.y", true}, {"x[^a]y", true}, {"x\\Dy", true}, {"x\\Wy", true},
      {"x[\\x00-\\u{ffff}]y", false}, {"x\\wy", false}, {"x[a-z]y", false},
  };
  for (const Case& c : cases) {
    RegexPtr re;
    try {
      re = Regex::compile(c.pattern);
    } catch (const plat::Exception&) {
      continue;  // a pattern form this engine refuses
    }
    // A malformed byte matches only dot and negated forms; no positive class or \w holds it.
    EXPECT_EQ(re->search("x\xffy"), c.found) << c.pattern;
  }
  // Even a class spanning 0 to 0xffff does not take the malformed byte.
  EXPECT_FALSE(Regex::compile("x[\\x00-\\uffff]y")->search("x\xffy"));
}

TEST(Regex, WholeTextMatchAgainstSearch) {
  RegexPtr re = Regex::compile("abc");
  EXPECT_FALSE(re->matches("abcd"));
  EXPECT_TRUE(re->search("abcd"));
  EXPECT_TRUE(re->matches("abc"));
  EXPECT_FALSE(re->search("ab"));
  EXPECT_TRUE(Regex::compile("a*")->matches(""));
  EXPECT_FALSE(Regex::compile("a+")->matches(""));
  EXPECT_TRUE(Regex::compile("(a|ab)(c|bcd)")->matches("abcd"));
  const char* text = "abcd";
  // With an end pointer only "abc" is tested, so the trailing "d" does not count.
  EXPECT_TRUE(re->matches(text, text + 3));
}

TEST(Regex, ReplaceExpandsTemplates) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* templ;
    bool all;
    bool copyUnmatched;
    const char* want;
  } cases[] = {
      {"x*", "abc", "-", true, true, "-a-b-c-"},
      {"a*", "aaa", "-", true, true, "--"},
      {"b", "abcb", "[$&]", false, true, "a[b]cb"},
      {"b", "abcb", "[$`|$']", true, true, "a[a|cb]c[abc|]"},
      {"b", "ab", "$1$$", true, true, "a$1$"},
      {"(a)(b)?", "ac", "<$2|$1|$3|$01|$10>", true, true, "<|a|$3|a|$10>c"},
      {"o", "foo", "0", true, false, "00"},
      {"x*", "\xc3\xa9", "-", true, true, "-\xc3\xa9-"},  // moves on by a whole character
  };
  for (const Case& c : cases) {
    plat::DString out;
    RegexPtr re = Regex::compile(c.pattern);
    if (c.all) re->replaceAll(c.text, c.templ, out, c.copyUnmatched);
    else re->replaceFirst(c.text, c.templ, out, c.copyUnmatched);
    // Worked rows: "a*" on "aaa" matches "aaa", then the empty text at the end, giving "--". "x*"
    // on "abc" matches empty at each of the four positions. "$1" with no group and "$3" beyond the
    // group count stay literal, as does "$10". An unset "$2" expands to nothing. Without
    // copyUnmatched, the unmatched "f" of "foo" is left out.
    EXPECT_STREQ(out.str(), c.want) << c.pattern << " on " << c.text;
  }
}

std::string joinPieces(const plat::CStrVector& pieces) {
  std::string s;
  // A null piece comes from a group that took no part, as in "(x)|,".
  for (const char* p : pieces) s += std::string("<") + (p ? p : "null") + ">";
  return s;
}

TEST(Regex, Split) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* want;
  } cases[] = {
      {"", "abc", "<a><b><c>"},
      {"(,)", "a,b", "<a><,><b>"},
      {"x", "", "<>"},
      {"x*", "", ""},
      {",", ",a,", "<><a><>"},
      {"(x)|,", "a,b", "<a><null><b>"},
      {"\\s*", "a b", "<a><b>"},
  };
  for (const Case& c : cases) {
    plat::CStrVector pieces;
    Regex::compile(c.pattern)->split(c.text, pieces);
    // Captured groups are placed between pieces. An empty text gives one empty piece for "x" but
    // none for "x*". Leading and trailing separators give empty pieces.
    EXPECT_EQ(joinPieces(pieces), c.want) << c.pattern << " on " << c.text;
  }
}

TEST(Regex, SlashFormsAndEscaping) {
  const char* text = "/a[/]b/im rest";
  RegexPtr re = Regex::parse(text);
  // parse moves the pointer past the closing slash and flags. The '/' inside the class does not
  // end the literal.
  EXPECT_STREQ(text, " rest");
  EXPECT_EQ(re->flags(), Regex::FlagIgnoreCase | Regex::FlagMultiline);
  EXPECT_TRUE(re->search("xA/B"));

  const char* sub = "s/(\\w+)@/\\t\\/$1\\x41\\u00e9\\\\/s;";
  plat::String replacement;
  re = Regex::parseSubstitution(sub, replacement);
  // The replacement has its escapes decoded, but "$1" is kept for expansion later; the flag 's'
  // becomes FlagDotAll.
  EXPECT_STREQ(sub, ";");
  EXPECT_STREQ(replacement.str(), "\t/$1A\xc3\xa9\\");
  EXPECT_EQ(re->flags(), Regex::FlagDotAll);

  EXPECT_STREQ(Regex::escape("1+1", false).str(), "\\u0031\\+1");
  EXPECT_STREQ(Regex::escape("a/b", true).str(), "a\\/b");
  EXPECT_STREQ(Regex::escape("a/b\n", false).str(), "a/b\n");
  EXPECT_STREQ(Regex::escape("\n\r\xe2\x80\xa8\xff.", true).str(), "\\n\\r\\u2028[]\\.");
  // Escaped texts match themselves literally.
  const char* samples[] = {"1+1", "(a|b)*[x]{2}", "^$\\.?", "caf\xc3\xa9"};
  // The escaped form of each sample must match the sample as a whole text.
  for (const char* s : samples) EXPECT_TRUE(Regex::compile(Regex::escape(s, false).str())->matches(s)) << s;
}

TEST(Regex, ExtractGroup) {
  RegexPtr re = Regex::compile("v(\\d+)\\.(\\d+)|(x)");
  EXPECT_STREQ(Regex::extractGroup(re.get(), "tq v12.3").str(), "12");
  EXPECT_TRUE(Regex::extractGroup(re.get(), "none").isNull());
  // The result is group 1 of the first match. It is null both when nothing matches and when the
  // match came through the "(x)" alternative.
  EXPECT_TRUE(Regex::extractGroup(re.get(), "x").isNull());  // group 1 took no part
}

TEST(Regex, NoBacktrackingBlowUp) {
  std::string text(20000, 'a');
  auto t0 = std::chrono::steady_clock::now();
  // Over 20000 letters, a backtracking matcher would try exponentially many ways to split the text
  // among the alternatives; the thread-list matcher visits each program index once per code point.
  EXPECT_FALSE(Regex::compile("(a|aa)*b")->search(text.c_str()));
  EXPECT_FALSE(Regex::compile("(a*)*b")->matches(text.c_str()));
  EXPECT_TRUE(Regex::compile("(a|aa)*$")->search(text.c_str()));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 20.0);  // exponential backtracking would not finish at all
}

}  // namespace
