/*
 * Checks the word table's fixed entries, that each main word has 4 to 9 characters and appears
 * only once, that bytesToWords gives the expected words for sample inputs, and that wordAt returns
 * the same word at each index and an empty string at any index outside the range.
 */
#include "tqcore/base/plat/Words.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Copies the C strings into std::string so that EXPECT_EQ compares their text rather than their
// pointers.
std::vector<std::string> toVector(const plat::CStrVector& v) {
  return std::vector<std::string>(v.begin(), v.end());
}

TEST(Words, TableHasItsShape) {
  // Entry 0 is empty, so the real words start at index 1.
  EXPECT_STREQ("", plat::wordTable[0]);
  const char* first[] = {"academy", "acrobat", "active", "actor", "Adam",
                         "admiral", "Adrian", "Africa", "agenda"};
  for (int i = 0; i < 9; i++) EXPECT_STREQ(first[i], plat::wordTable[1 + i]) << i;
  const char* lastMain[] = {"Quebec", "reserve", "reunion", "roof", "singer", "verbal", "amen"};
  // Entries 1620 to 1626 close the main words, and a separate tail of short words follows from
  // 1627.
  for (int i = 0; i < 7; i++) EXPECT_STREQ(lastMain[i], plat::wordTable[1620 + i]) << i;
  const char* tail[] = {"ego", "fax", "jet", "job", "Rio", "ski", "yes"};
  for (int i = 0; i < 7; i++) EXPECT_STREQ(tail[i], plat::wordTable[1627 + i]) << i;

  std::set<std::string> seen;
  for (int i = 1; i <= plat::MainWordCount; i++) {
    size_t len = strlen(plat::wordTable[i]);
    EXPECT_TRUE(len >= 4 && len <= 9) << plat::wordTable[i];
    // insert returns false in .second for a word already in the set, so any duplicate fails here.
    EXPECT_TRUE(seen.insert(plat::wordTable[i]).second) << "twice: " << plat::wordTable[i];
  }
}

TEST(Words, BytesToWordsFollowsTheTable) {
  struct Case {
    std::vector<unsigned char> bytes;
    std::vector<std::string> words;
  } cases[] = {
      {{}, {}},
      {{0, 0, 0, 0}, {"academy", "academy", "academy"}},
      {{0xFF, 0xFF, 0xFF, 0xFF}, {"natural", "analyze", "verbal"}},
      {{0xFF, 0xFF, 0xFF}, {"Claudia", "photo", "yes"}},  // third word from the tail
      {{0x10, 0x20}, {"Boris", "admiral"}},
      {{1, 2, 3, 4, 5, 6, 7}, {"papa", "twist", "alpine", "chess", "flute", "ego"}},
  };
  for (const Case& c : cases) {
    plat::CStrVector words = plat::bytesToWords(c.bytes.data(), int(c.bytes.size()));
    EXPECT_EQ(c.words, toVector(words)) << c.bytes.size() << " bytes";
  }
}

TEST(Words, WordCountAndWordAtAgree) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 9; i++) bytes.push_back(static_cast<unsigned char>(i * 37 + 11));
  // The count per input length: 3 and 4 bytes both give 3 words, and 7 and 8 bytes both give 6.
  const size_t expectedCount[] = {0, 1, 2, 3, 3, 4, 5, 6, 6, 7};
  for (int len = 0; len <= 9; len++) {
    plat::CStrVector words = plat::bytesToWords(bytes.data(), len);
    ASSERT_EQ(expectedCount[len], words.size()) << len << " bytes";
    for (int i = 0; i < int(words.size()); i++)
      EXPECT_STREQ(words[size_t(i)], plat::wordAt(bytes.data(), len, i)) << len << " bytes, word " << i;
    // An index equal to the count, a negative index and INT_MAX all fall outside the range and
    // yield "".
    EXPECT_STREQ("", plat::wordAt(bytes.data(), len, int(words.size())));
    EXPECT_STREQ("", plat::wordAt(bytes.data(), len, -1));
    EXPECT_STREQ("", plat::wordAt(bytes.data(), len, INT_MAX));
  }
}

}  // namespace
