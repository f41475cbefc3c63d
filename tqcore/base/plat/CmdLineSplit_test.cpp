/*
 * Tests plat::splitCommandLine against table cases, and plat::appendQuotedArg in both directions:
 * each expected line is produced by quoting and then split back to its arguments. A seeded random
 * test checks that any list of arguments survives quoting followed by splitting. The two helpers
 * wrap the plat types in std::vector and std::string so gtest can compare and print them.
 */
#include "tqcore/base/plat/CmdLineSplit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const char* text) {
  plat::CStrVector args;
  plat::splitCommandLine(text, args);
  return std::vector<std::string>(args.begin(), args.end());
}

// The blank between arguments comes from appendQuotedArg itself, since it adds one whenever the
// line is already non-empty.
std::string quoted(const std::vector<std::string>& args) {
  plat::DString line;
  for (const std::string& a : args) plat::appendQuotedArg(line, a.c_str());
  return line.str();
}

TEST(CmdLineSplit, SplitsOnBlanksWithQuoteAndBackslashRules) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"a \"b c\" d\\\"e \"\"", {"a", "b c", "d\"e", ""}},
      {"  a\t\tb  ", {"a", "b"}},
      {"", {}},
      {"   ", {}},
      {"a\\\\b", {"a\\\\b"}},                 // backslashes not before a quote stay
      {"a\\\\\"b c\"", {"a\\b c"}},            // even run: half, then quotes switch
      {"a\\\\\\\"b", {"a\\\"b"}},              // odd run: half and a literal quote
      {"\"a b", {"a b"}},                      // an unclosed quote runs to the end
      {"x\"\"y", {"xy"}},
      {"\"\" \"\"", {"", ""}},
      {"a\nb", {"a\nb"}},                      // only blanks and tabs separate
      {nullptr, {}},
  };
  // The null case checks that splitCommandLine treats null text as an empty line.
  for (const Case& c : cases) EXPECT_EQ(c.args, split(c.text)) << (c.text ? c.text : "(null)");
}

TEST(CmdLineSplit, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{""}, "\"\""},
      {{"a b\\"}, "\"a b\\\\\""},
      {{"plain", "c:\\dir\\"}, "plain c:\\dir\\"},
      {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
      {{"x\\\"y"}, "\"x\\\\\\\"y\""},
      {{"tab\there", "nl\nx"}, "\"tab\there\" \"nl\nx\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.line, quoted(c.args));
    // Each expected line is also split back, so every case tests both directions.
    EXPECT_EQ(c.args, split(c.line)) << c.line;
  }
  plat::DString line;
  plat::appendQuotedArg(line, nullptr);
  // A null argument is quoted as an empty one, which gives just a pair of quotes.
  EXPECT_STREQ("\"\"", line.str());
}

TEST(CmdLineSplit, RandomArgumentsSurviveQuotingAndSplitting) {
  // The alphabet holds every character that forces quoting or escaping, plus two plain letters.
  const char alphabet[] = {'a', 'b', ' ', '\t', '"', '\\', '\n'};
  std::mt19937 rng(20261212);
  for (int round = 0; round < 2000; round++) {
    // Each round makes one to four arguments of zero to seven characters, so empty arguments,
    // trailing backslashes and backslashes before quotes all occur.
    std::vector<std::string> args(1 + rng() % 4);
    for (std::string& a : args) {
      size_t len = rng() % 8;
      for (size_t i = 0; i < len; i++) a += alphabet[rng() % sizeof(alphabet)];
    }
    std::string line = quoted(args);
    // ASSERT stops at the first failing round and prints the line between brackets, so leading and
    // trailing blanks stay visible.
    ASSERT_EQ(args, split(line.c_str())) << "line: [" << line << "]";
  }
}

}  // namespace
