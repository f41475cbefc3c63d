#include "tqcore/uilibs/mui/BalancedWidth.h"

#include <gtest/gtest.h>

#include <vector>

namespace mui {
namespace {

// Words of the given widths wrapped greedily at width, 10 px a line: a
// line holds the words that fit with 10 px spaces between them, and at
// least one.
int wrappedHeight(const std::vector<int>& words, int width) {
  int lines = 0, used = 0;
  for (int word : words) {
    if (lines == 0 || used + 10 + word > width) {
      lines++;
      used = word;
    } else {
      used += 10 + word;
    }
  }
  return lines * 10;
}

TEST(mui_BalancedWidth, TheNarrowestWidthThatKeepsTheLines) {
  const struct {
    const char* name;
    std::vector<int> words;
    int width, expected;
  } cases[] = {
      {"one line: its own width", {30, 40}, 200, 80},
      {"a lone word on the second line", {50, 50, 50, 50, 50}, 260, 170},
      {"a lone word on the third line", {40, 40, 40, 40, 40, 40, 40, 40, 40}, 190, 140},
      {"already even", {50, 50, 50, 50}, 110, 110},
      {"a long first word", {120, 30, 30, 30, 30}, 200, 150},
      {"no width", {50}, 0, 0},
  };
  for (const auto& c : cases) {
    auto heightAt = [&](int width) { return wrappedHeight(c.words, width); };
    int balanced = balancedWidth(c.width, heightAt);
    EXPECT_EQ(c.expected, balanced) << c.name;
    if (c.width > 0) {
      EXPECT_EQ(heightAt(c.width), heightAt(balanced)) << c.name;
    }
  }
}

}  // namespace
}  // namespace mui
