// Generated patterns of the supported syntax, matched by plat::Regex and by
// std::regex (ECMAScript, a backtracking matcher): both must give the same
// match and the same groups.
#include <gtest/gtest.h>

#include <random>
// GCC 12 warns about its own <regex> internals when they are instantiated
// here (a known false maybe-uninitialized report).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <string>
#include <vector>

#include "tqcore/base/plat/Regex.h"

namespace {

// Builds random patterns. Only atoms that cannot match the empty text are
// quantified, and repeated atoms hold no capturing groups: how a repetition
// that matches nothing ends, and whether a repetition forgets the groups of
// its previous round, are where backtracking engines disagree among
// themselves (std::regex keeps them; script engines, and this one, forget;
// Regex_test checks that).
class PatternGen {
public:
  explicit PatternGen(unsigned seed) : rng_(seed) {}

  std::string pattern() {
    bool nullable;
    return alternation(0, false, nullable);
  }

  std::string text() {
    static const char kAlphabet[] = "aabbc1 -\nAB";
    int n = pick(12);
    std::string s;
    for (int i = 0; i < n; ++i) s += kAlphabet[pick(sizeof(kAlphabet) - 1)];
    return s;
  }

private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string alternation(int depth, bool repeated, bool& nullable) {
    std::string s = sequence(depth, repeated, nullable);
    while (pick(4) == 0) {
      bool n2;
      s += "|" + sequence(depth, repeated, n2);
      nullable = nullable || n2;
    }
    return s;
  }

  std::string sequence(int depth, bool repeated, bool& nullable) {
    nullable = true;
    std::string s;
    int terms = 1 + pick(3);
    for (int i = 0; i < terms; ++i) {
      bool n;
      s += term(depth, repeated, n);
      nullable = nullable && n;
    }
    return s;
  }

  std::string term(int depth, bool repeated, bool& nullable) {
    int k = pick(14);
    if (k == 0) {
      nullable = true;
      static const char* kAnchors[] = {"^", "$", "\\b", "\\B"};
      return kAnchors[pick(4)];
    }
    static const char* kQuant[] = {"", "", "", "*", "+", "?", "*?", "+?", "??"};
    std::string q = kQuant[pick(9)];
    bool loops = q[0] == '*' || q[0] == '+';
    std::string a = atom(depth, repeated || loops, nullable);
    if (nullable) return a;
    if (!q.empty() && q[0] != '+') nullable = true;
    return a + q;
  }

  std::string atom(int depth, bool repeated, bool& nullable) {
    nullable = false;
    int k = pick(depth < 3 ? 16 : 12);
    static const char* kAtoms[] = {"a", "b", "c", ".", "[ab]", "[^a]", "[a-c1]", "\\d", "\\w", "\\s",
                                   "1", "-"};
    if (k < 12) return kAtoms[k];
    std::string inner = alternation(depth + 1, repeated, nullable);
    return (k < 14 && !repeated ? "(" : "(?:") + inner + ")";
  }

  std::mt19937 rng_;
};

TEST(RegexStd, GeneratedPatternsAgreeWithStdRegex) {
  PatternGen gen(20261212);
  int compared = 0;
  for (int i = 0; i < 500; ++i) {
    std::string pattern = gen.pattern();
    bool icase = i % 5 == 0;
    plat::RegexPtr ours = plat::Regex::compile(pattern.c_str(), icase ? plat::Regex::FlagIgnoreCase : 0);
    std::regex theirs(pattern, icase ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
    const int groups = ours->groupCount();
    ASSERT_EQ(groups, int(theirs.mark_count())) << pattern;
    for (int t = 0; t < 6; ++t) {
      std::string text = gen.text();
      std::smatch m;
      bool found = std::regex_search(text, m, theirs);
      std::vector<const char*> starts(groups + 1), ends(groups + 1);
      const char* end = nullptr;
      const char* start = ours->exec(text.c_str(), &end, starts.data(), ends.data(), groups);
      ASSERT_EQ(start != nullptr, found) << "/" << pattern << "/ on \"" << text << "\"";
      ++compared;
      if (!found) continue;
      ASSERT_EQ(start - text.c_str(), m.position(0)) << "/" << pattern << "/ on \"" << text << "\"";
      ASSERT_EQ(end - start, m.length(0)) << "/" << pattern << "/ on \"" << text << "\"";
      for (int g = 0; g < groups; ++g) {
        const std::ssub_match& sub = m[g + 1];
        ASSERT_EQ(starts[g] != nullptr, sub.matched)
            << "group " << g + 1 << " of /" << pattern << "/ on \"" << text << "\"";
        if (!sub.matched) continue;
        EXPECT_EQ(starts[g] - text.c_str(), m.position(g + 1)) << "group " << g + 1 << " of /" << pattern << "/ on \"" << text << "\"";
        EXPECT_EQ(ends[g] - starts[g], m.length(g + 1)) << "group " << g + 1 << " of /" << pattern << "/ on \"" << text << "\"";
      }
    }
  }
  EXPECT_EQ(compared, 3000);
}

}  // namespace
