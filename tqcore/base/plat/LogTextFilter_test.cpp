#include "tqcore/base/plat/LogTextFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/Utf8.h"
#include "testsupport/LogCapture.h"

namespace {

using plat::FilterCutMargin;

const std::string kUser = "usr-8f3c1a7e", kPassword = "pw-41d9e07c3a6b55";
const std::string kAddress = "https://" + kUser + ":" + kPassword + "@h/p";

// Whether text holds any six bytes in a row of secret.
bool holdsPieceOf(const std::string& text, const std::string& secret) {
  for (size_t i = 0; i + 6 <= secret.size(); ++i)
    if (text.find(secret.substr(i, 6)) != std::string::npos) return true;
  return false;
}

// The largest text the recording filter was given.
size_t largestFiltered = 0;
std::string recordingFilter(std::string_view text) {
  if (text.size() > largestFiltered) largestFiltered = text.size();
  return testsupport::hideUserinfo(text);
}

// The filter sees what the cut keeps, with the word across the cut whole
// when it ends within the margin; a word running further is dropped whole.
TEST(FilterAndCut, KeepsWholeCharactersAndNoPartOfAnAddress) {
  const std::string e = "\xc3\xa9";  // two bytes
  // An address from byte 4 that ends exactly at limit + margin.
  const size_t limit = 20;
  std::string toMargin = "abc " + kAddress;
  toMargin += std::string(limit + FilterCutMargin - toMargin.size(), 'p');
  struct Case {
    const char* what;
    std::string text;
    size_t limit;
    std::string kept;
  };
  const Case cases[] = {
      {"short", "see " + kAddress, 100, "see https://<redacted>@h/p"},
      {"cut after the filter", "see " + kAddress, 12, "see https://"},
      {"lengthened by the filter past the limit", "see https://u@h/p", 20,
       "see https://<redacte"},
      {"the character at the cut", std::string(254, 'a') + e + "bb", 255, std::string(254, 'a')},
      {"the character before the cut", std::string(253, 'a') + e + "bb", 255,
       std::string(253, 'a') + e},
      {"the character at the cut after the filter", std::string(4094, 'a') + e + " " + kAddress,
       4095, std::string(4094, 'a')},
      // Cut before the filter, the text would end inside the password.
      {"an address across the cut", std::string(230, 'a') + " " + kAddress + " tail", 256,
       std::string(230, 'a') + " https://<redacted>@h/p ta"},
      {"an address past the margin", "abc " + kAddress + std::string(FilterCutMargin, 'p') + " x",
       limit, "abc "},
      {"an address ending at the margin", toMargin + " tail", limit, "abc https://<redacte"},
      {"an address ending one byte past the margin", toMargin + "p tail", limit, "abc "},
      {"a text ending one byte past the margin", toMargin + "p", limit, "abc "},
      {"a word past the margin that starts after the cut",
       std::string(30, 'a') + " " + std::string(FilterCutMargin, 'w'), limit,
       std::string(limit, 'a')},
      {"one word past the margin", std::string(limit + FilterCutMargin + 1, 'w'), limit, ""},
      {"a NUL among the bytes", std::string("x\0y ", 4) + kAddress, 100,
       std::string("x\0y https://<redacted>@h/p", 26)},
      // The stand-in filter ends a word where plat::isWordEnd does.
      {"an \"@\" after a tab", "see https://h/p\tu@h/q", 100, "see https://h/p\tu@h/q"},
  };
  for (const Case& c : cases) {
    std::string kept = plat::filterAndCut(c.text.data(), c.text.size(), c.limit,
                                          &testsupport::hideUserinfo);
    EXPECT_EQ(c.kept, kept) << c.what;
    EXPECT_TRUE(plat::isValidUtf8(kept.data(), kept.data() + kept.size())) << c.what;
    EXPECT_FALSE(holdsPieceOf(kept, kUser) || holdsPieceOf(kept, kPassword)) << c.what;
  }
}

TEST(FilterAndCut, WithoutAFilterOnlyCuts) {
  const std::string text = "abc " + kAddress + std::string(FilterCutMargin, 'p') + " x\xc3\xa9";
  EXPECT_EQ(text.substr(0, 20), plat::filterAndCut(text.data(), text.size(), 20, nullptr));
  EXPECT_EQ(text.substr(0, text.size() - 2),
            plat::filterAndCut(text.data(), text.size(), text.size() - 1, nullptr));
  EXPECT_EQ(text, plat::filterAndCut(text.data(), text.size(), text.size(), nullptr));
  EXPECT_EQ("", plat::filterAndCut(nullptr, 5, 20, nullptr));
  EXPECT_EQ("", plat::filterAndCut(nullptr, 5, 20, &testsupport::hideUserinfo));
}

// The filter is shown no more than the cut keeps and the margin, and the
// first filterAndCutReads bytes give what the whole text gives.
TEST(FilterAndCut, ReadsOnlyAsFarAsTheMargin) {
  std::string text;
  while (text.size() < 256 * 1024) text += "word " + kAddress + " ";
  for (size_t limit : {size_t(255), size_t(256), size_t(4095)}) {
    largestFiltered = 0;
    std::string whole = plat::filterAndCut(text.data(), text.size(), limit, &recordingFilter);
    EXPECT_LE(largestFiltered, limit + FilterCutMargin) << limit;
    size_t reads = plat::filterAndCutReads(limit);
    EXPECT_EQ(limit + FilterCutMargin + 1, reads);
    EXPECT_EQ(whole, plat::filterAndCut(text.data(), reads, limit, &recordingFilter)) << limit;
    EXPECT_LE(whole.size(), limit);
    EXPECT_FALSE(holdsPieceOf(whole, kPassword)) << limit;
  }
  EXPECT_EQ(SIZE_MAX, plat::filterAndCutReads(SIZE_MAX));
}

// Without a filter argument the installed one applies.
TEST(FilterAndCut, TheInstalledFilterApplies) {
  const std::string text = "see " + kAddress;
  plat::setLogTextFilter(&testsupport::hideUserinfo);
  std::string kept = plat::filterAndCut(text.data(), text.size(), 100);
  plat::setLogTextFilter(nullptr);
  EXPECT_EQ("see https://<redacted>@h/p", kept);
  EXPECT_EQ(text, plat::filterAndCut(text.data(), text.size(), 100));
}

}  // namespace
