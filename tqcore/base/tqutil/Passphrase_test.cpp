/*
 * Checks generatePassphrase against the word table. Each phrase is split on its separator, and
 * every piece must be a capitalised table word. Counts 1 to 12, no separator, zero words and both
 * bounds are covered, and 1000 draws of four words must all differ.
 */
#include "tqcore/base/tqutil/Passphrase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Words.h"

namespace {

// The word table with each first letter upper-cased.
const std::set<std::string>& capitalisedWords() {
  // Built once, on the first call, by an immediately invoked lambda. The loop starts at 1, so
  // table entry 0 is never in the set.
  static const std::set<std::string> words = [] {
    std::set<std::string> out;
    for (int i = 1; i < plat::WordTableSize; ++i) {
      std::string w = plat::wordTable[i];
      if (w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 'a' + 'A');
      out.insert(w);
    }
    return out;
  }();
  return words;
}

// Empty pieces are kept, so a doubled separator shows up as a failing word: "a--b" gives "a", ""
// and "b".
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    out.push_back(text.substr(start, at - start));
  out.push_back(text.substr(start));
  return out;
}

TEST(tqutil_Passphrase, FourCapitalisedWordsOfTheTableJoinedByDashes) {
  std::set<std::string> phrases;
  for (int i = 0; i < 1000; ++i) {
    plat::SecureString phrase = tqutil::generatePassphrase(4, "-");
    std::vector<std::string> words = split(phrase.str(), '-');
    ASSERT_EQ(4u, words.size()) << phrase.str();
    for (const std::string& word : words) {
      ASSERT_FALSE(word.empty()) << phrase.str();
      ASSERT_EQ(1u, capitalisedWords().count(word)) << word << " in " << phrase.str();
    }
    phrases.insert(phrase.str());
  }
  // 1626^3 * 1633 choices: a repeat among 1,000 would mean a broken source.
  EXPECT_EQ(1000u, phrases.size());
}

TEST(tqutil_Passphrase, EveryCountGetsThatManyWords) {
  for (int n = 1; n <= 12; ++n) {
    plat::SecureString phrase = tqutil::generatePassphrase(n, " ");
    std::vector<std::string> words = split(phrase.str(), ' ');
    EXPECT_EQ(size_t(n), words.size()) << phrase.str();
    for (const std::string& word : words) EXPECT_EQ(1u, capitalisedWords().count(word)) << word;
  }
  // No separator: the words run together, each starting with a capital.
  plat::SecureString joined = tqutil::generatePassphrase(3, nullptr);
  int capitals = 0;
  // Word boundaries cannot be recovered without a separator, so the test only requires at least
  // one capital per word.
  for (const char* p = joined.str(); *p; ++p) capitals += *p >= 'A' && *p <= 'Z';
  EXPECT_GE(capitals, 3) << joined.str();
  EXPECT_STREQ("", tqutil::generatePassphrase(0, "-").str());
  // -1 and 4097 are the first counts outside the accepted 0 to 4096.
  EXPECT_THROW(tqutil::generatePassphrase(-1, "-"), plat::Exception);
  EXPECT_THROW(tqutil::generatePassphrase(4097, "-"), plat::Exception);
}

}  // namespace
