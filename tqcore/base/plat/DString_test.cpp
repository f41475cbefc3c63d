/*
 * Exercises plat::DString, a growable text builder, and the plat::String it works with. The tests
 * cover capacity growth, plain and printf-style appends, appends that read the builder's own
 * buffer, and UTF-8 encoding of code points. They also cover replacing ranges and occurrences,
 * expanding $-variables from a map and the environment, repairing invalid UTF-8, and word
 * wrapping. Each test makes its own builders, and most run a table of cases through one loop that
 * prints the input when a check fails. The only state shared between tests is the environment
 * variables that ExpandVars sets.
 */
#include "tqcore/base/plat/DString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace {

TEST(DString, GrowsToPowersOfTwoFromEight) {
  plat::DString s;
  EXPECT_EQ(0, s.capacity());
  EXPECT_STREQ("", s.str());
  s.append("1234567");
  // Seven characters plus the terminator fill exactly the first allocation of 8.
  EXPECT_EQ(8, s.capacity());
  s.append("8");
  // Nine bytes no longer fit, so the capacity doubles to 16 rather than growing by one.
  EXPECT_EQ(16, s.capacity());
  EXPECT_STREQ("12345678", s.str());
  s.reserve(17);
  // A request of 17 exceeds 16 and is rounded up to the next power of two, 32.
  EXPECT_EQ(32, s.capacity());
  // A smaller request never shrinks the buffer.
  s.reserve(4);
  EXPECT_EQ(32, s.capacity());
  EXPECT_STREQ("12345678", s.str());

  plat::DString copy;
  copy = s;
  // Assignment gives the copy the source's capacity, not just the 9 bytes its text needs.
  EXPECT_EQ(32, copy.capacity());
  EXPECT_STREQ("12345678", copy.str());
}

TEST(DString, AppendAndFormat) {
  // The constructor formats like printf, giving "7-x".
  plat::DString s("%d-%s", 7, "x");
  // The length argument limits the append to the first 3 bytes, "abc".
  s.append("abcdef", 3);
  // A null pointer appends nothing.
  s.append(nullptr);
  EXPECT_STREQ("7-xabc", s.str());

  // Output far beyond the first guess (the format's length) takes one retry.
  std::string big(5000, 'b');
  s.appendf("<%s>", big.c_str());
  EXPECT_EQ("7-xabc<" + big + ">", s.str());
  // The stored length counts exactly the formatted bytes, as strlen does: 6 + 1 + 5000 + 1 = 5008
  // here.
  EXPECT_EQ(int(s.length()), int(std::string(s.str()).size()));

  EXPECT_STREQ("n=12", plat::String::format("n=%d", 12).str());
  // release hands the buffer to the caller, who frees it with delete[]; the builder is left empty,
  // so str() again gives "".
  char* released = s.release();
  EXPECT_EQ('7', released[0]);
  delete[] released;
  EXPECT_STREQ("", s.str());
}

TEST(DString, OwnTextCanBeAppended) {
  // Each call below grows the buffer while reading from the old one.
  plat::DString s;
  s.append("abcde");
  // Capacity 8 holds "abcde"; appending its own 5 characters needs 11 bytes, so the source pointer
  // refers to the buffer being replaced.
  s.append(s.str());
  EXPECT_STREQ("abcdeabcde", s.str());
  // Two copies of the 10-character text plus '|' add 21 bytes to the 10 already there, 32 with the
  // terminator, which is past the capacity of 16.
  s.appendf("%s|%s", s.str(), s.str());
  EXPECT_STREQ("abcdeabcdeabcdeabcde|abcdeabcde", s.str());
  // With room to spare the output must still not overwrite its own arguments.
  plat::DString r;
  r.reserve(64);
  r.append("xy");
  // Capacity 64 means no growth, so the output is written right behind the "xy" it reads from; the
  // expected "xyxyxy" shows both arguments were still read as "xy".
  r.appendf("%s%s", r.str(), r.str());
  EXPECT_STREQ("xyxyxy", r.str());
  plat::DString g;
  g.append("1234567");  // capacity 8; the format's length alone forces growth
  g.appendf("%s<-------->%s", g.str(), g.str());
  EXPECT_STREQ("12345671234567<-------->1234567", g.str());
  // Every "e" of the builder's own 31-character text becomes "EE" in the appended copy, while the
  // original part stays as it was.
  s.appendReplace(s.str(), "e", "EE");
  EXPECT_STREQ("abcdeabcdeabcdeabcde|abcdeabcde"
               "abcdEEabcdEEabcdEEabcdEE|abcdEEabcdEE", s.str());
  plat::DString f;
  f.append("b");  // capacity 8: the appends below grow it while find is read
  // The find string is the builder's own "b", and each "b" of the source becomes "-long-" while
  // the appends grow the buffer.
  f.appendReplace("abcabcabcabc", f.str(), "-long-");
  EXPECT_STREQ("ba-long-ca-long-ca-long-ca-long-c", f.str());
  plat::DString t;
  t.append("$X");
  std::map<std::string, std::string> vars = {{"X", "a long value that forces growth"}};
  // The template is the builder's own "$X", and its expansion is appended after it.
  t.expandVars(t.str(), vars, false, false);
  EXPECT_STREQ("$Xa long value that forces growth", t.str());
}

TEST(DString, FormatErrorAppendsNothingAndReturns) {
  // In the C locale a non-ASCII wide character cannot be converted, so
  // vsnprintf fails whatever the room; the builder gives up instead of
  // growing until memory runs out.
  plat::DString s;
  s.append("keep");
  s.appendf("%ls", L"\u00e9");
  // Not even a partial prefix of the failed output is kept.
  EXPECT_STREQ("keep", s.str());
}

TEST(DString, AppendCharEncodesUtf8) {
  // 0x7FF and 0xFFFF are the last code points of the two- and three-byte forms, and 0x1F600 needs
  // four bytes; a count of 0 or below appends nothing.
  struct Case {
    int32_t cp;
    int count;
    const char* expected;
  } cases[] = {
      {'A', 2, "AA"},
      {0xE9, 1, "\xC3\xA9"},
      {0x7FF, 1, "\xDF\xBF"},
      {0x20AC, 2, "\xE2\x82\xAC\xE2\x82\xAC"},
      {0xFFFF, 1, "\xEF\xBF\xBF"},
      {0x1F600, 1, "\xF0\x9F\x98\x80"},
      {'x', 0, ""},
      {'x', -1, ""},
  };
  for (const Case& c : cases) {
    plat::DString s;
    s.appendChar(c.cp, c.count);
    EXPECT_STREQ(c.expected, s.str()) << std::hex << c.cp;
  }
}

TEST(DString, ReplaceRange) {
  // Each case replaces the characters from start up to, but not including, end in "abcde": 1..3
  // swaps "bc" for "XYZ", and equal ends insert. A start after end, a negative start or an end
  // past 5 leaves the text unchanged.
  struct Case {
    int start, end;
    const char* text;
    const char* expected;
  } cases[] = {
      {1, 3, "XYZ", "aXYZde"}, {0, 0, ">", ">abcde"}, {5, 5, "<", "abcde<"},
      {0, 5, "", ""},          {3, 1, "X", "abcde"},  {-1, 2, "X", "abcde"},
      {2, 6, "X", "abcde"},
  };
  for (const Case& c : cases) {
    plat::DString s;
    s.append("abcde");
    s.replace(c.start, c.end, c.text);
    EXPECT_STREQ(c.expected, s.str()) << c.start << ".." << c.end;
  }
}

TEST(DString, ReplaceOccurrences) {
  plat::DString s;
  // Matches are taken left to right without overlap, so "aaaa" holds two "aa" and gives "bb".
  s.appendReplace("aaaa", "aa", "b");
  EXPECT_STREQ("bb", s.str());
  // A null replacement deletes each match, so "xaax" appends "xx".
  s.appendReplace("xaax", "a", nullptr);
  EXPECT_STREQ("bbxx", s.str());
  s.replaceAll("x", "--");
  EXPECT_STREQ("bb----", s.str());
  // A find string that never occurs leaves the text as it is.
  s.replaceAll("q", "z");
  EXPECT_STREQ("bb----", s.str());
}

TEST(DStringDeathTest, EmptyFindIsFatal) {
  plat::DString s;
  // The death message names the failed assertion on the find length and its source location.
  EXPECT_DEATH(s.appendReplace("abc", "", "x"), "Assertion 'findLen' failed at tqcore/base/plat/DString:[0-9]+\n");
}

TEST(DString, ExpandVars) {
  std::map<std::string, std::string> vars = {{"X", "1"}, {"NAME_2", "two"}, {"a b", "sp"}};
  // "$$" and "${}" each give one '$', and a lone trailing '$' or one before a character such as
  // '-' is dropped. Braces allow names with spaces, an unknown name expands to nothing, and an
  // unclosed brace still expands its name.
  struct Case {
    const char* templ;
    const char* expected;
  } cases[] = {
      {"a$$b${X}$", "a$b1"},
      {"$NAME_2/x", "two/x"},
      {"${a b}", "sp"},
      {"${}", "$"},
      {"$-", "-"},
      {"[$UNKNOWN_VAR_FOR_TEST]", "[]"},
      {"${X", "1"},
      {"$X$X", "11"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    plat::DString s;
    s.expandVars(c.templ, vars, false, false);
    EXPECT_STREQ(c.expected, s.str()) << c.templ;
  }

  setenv("TQ_DSTRING_TEST_VAR", "env", 1);
  setenv("X", "fromEnv", 1);
  plat::DString env;
  // With both flags set, a name missing from the map is looked up in the environment; with both
  // clear, as below, it expands to nothing.
  env.expandVars("$TQ_DSTRING_TEST_VAR $X", vars, true, true);
  EXPECT_STREQ("env 1", env.str());  // the map wins over the environment
  plat::DString noEnv;
  noEnv.expandVars("[$TQ_DSTRING_TEST_VAR]", vars, false, false);
  EXPECT_STREQ("[]", noEnv.str());

  plat::DString strict;
  try {
    // With both flags set, a name found in neither place throws plat::Exception naming it.
    strict.expandVars("${MISSING_TQ_VAR}", vars, true, true);
    FAIL() << "no throw";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("unknown environment variable: MISSING_TQ_VAR", e.str());
  }
}

TEST(DString, MakeValidUtf8) {
  plat::DString good;
  good.append("ok \xC3\xA9");
  // false means nothing had to change.
  EXPECT_FALSE(good.makeValidUtf8());
  EXPECT_STREQ("ok \xC3\xA9", good.str());

  plat::DString bad;
  bad.append("a\xFF" "b");
  // The invalid byte is replaced, and true reports the change.
  EXPECT_TRUE(bad.makeValidUtf8());
  EXPECT_STREQ("a\xEF\xBF\xBD" "b", bad.str());
  // The one bad byte became the three-byte replacement character, so the length is 1 + 3 + 1 = 5.
  EXPECT_EQ(5, bad.length());
}

TEST(DString, WordWrap) {
  // Width counts characters, not bytes: "éé éé" is 9 bytes but 5 characters, so it fits width 5
  // unbroken. With width 10 and indent 2, "aaa bbb" fills 7 and " ccc" would reach 11, so ccc
  // starts a new line behind two blanks.
  struct Case {
    const char* text;
    int width, indent;
    const char* expected;
  } cases[] = {
      {"aaa bbb ccc ddd", 10, 2, "aaa bbb\n  ccc ddd"},
      {"aaa bbb ccc ddd", 7, 0, "aaa bbb\nccc ddd"},
      {"  aa bb", 5, 1, "  aa\n bb"},             // leading blanks kept
      {"a\n  b c", 80, 4, "a\n  b c"},             // line feeds kept
      {"longword x", 4, 0, "longword\nx"},         // an over-long word stands alone
      {"ab    cd", 4, 0, "ab\ncd"},                // blanks before a wrapped word dropped
      {"\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", 5, 0, "\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9"},
      {"", 5, 0, ""},
  };
  for (const Case& c : cases) {
    plat::DString s;
    s.append(c.text);
    s.wordWrap(c.width, c.indent);
    EXPECT_STREQ(c.expected, s.str()) << c.text;
  }
}

TEST(String, OwnedCopies) {
  // The length argument keeps only "Hell"; b has its own storage, so lowering it leaves a
  // unchanged.
  plat::String a("Hello", 4);
  plat::String b = a;
  b.toLower();
  EXPECT_STREQ("Hell", a.str());
  EXPECT_STREQ("hell", b.str());
  plat::String none;
  // A default String is null, yet str() gives "".
  EXPECT_TRUE(none.isNull());
  EXPECT_STREQ("", none.str());
  none = std::move(b);
  EXPECT_STREQ("hell", none.str());
  // Moving leaves the source null.
  EXPECT_TRUE(b.isNull());
}

}  // namespace
