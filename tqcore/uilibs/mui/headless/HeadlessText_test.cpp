// The headless text metrics: characters, scaling, wrapping and markup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/uilibs/mui/headless/HeadlessText.h"

namespace mui {
namespace headless {
namespace {

TEST(HeadlessText, CharactersAndScaling) {
  EXPECT_EQ(countChars("Save &As"), 7);
  EXPECT_EQ(countChars("a&&b"), 3);
  EXPECT_EQ(countChars("\xc3\xa9t\xc3\xa9"), 3);  // "été"
  EXPECT_EQ(countChars(""), 0);
  EXPECT_EQ(countChars(nullptr), 0);

  struct Case {
    int textSize;
    int advance;
    int line;
  } cases[] = {
      {120, 8, 16}, {240, 16, 32}, {180, 12, 24},
      {100, 7, 13},  // 6.67 and 13.3
      {110, 7, 15},  // 7.33 and 14.67
      {0, 0, 0},     {-120, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charAdvance(c.textSize), c.advance) << c.textSize;
    EXPECT_EQ(lineHeight(c.textSize), c.line) << c.textSize;
  }
  // Exactly half goes up: 4 * 15 / 120 = 0.5.
  EXPECT_EQ(scaleToTextSize(4, 15), 1);
  EXPECT_EQ(scaleToTextSize(4, 14), 0);
}

TEST(HeadlessText, MeasureAndWrap) {
  struct Case {
    const char* text;
    int width;
    int textSize;
    Size expected;
  } cases[] = {
      {"OK", -1, 120, {16, 16}},
      {"&Cancel", -1, 120, {48, 16}},
      {"", -1, 120, {0, 16}},
      {" ", -1, 120, {8, 16}},
      {"two\nlines!", -1, 120, {48, 32}},
      {"aa bb cc", 40, 120, {40, 32}},     // "aa bb" / "cc"
      {"aa bb cc", 39, 120, {16, 48}},     // one word a line
      {"a verylongword b", 32, 120, {96, 48}},  // the long word keeps its line
      {"aa bb cc", 0, 120, {16, 48}},
      {"aa bb cc", 60, 180, {60, 48}},     // "aa bb" at 12 px / "cc"
  };
  for (const Case& c : cases) {
    Size size = measureText(c.text, c.width, c.textSize);
    EXPECT_EQ(size.width, c.expected.width) << '"' << c.text << "\" at " << c.width;
    EXPECT_EQ(size.height, c.expected.height) << '"' << c.text << "\" at " << c.width;
  }
  EXPECT_EQ(wrapLines("one two  three", 64, 120),
            (std::vector<std::string>{"one two ", "three"}));
  EXPECT_EQ(wrapLines("S&ave it", -1, 120), (std::vector<std::string>{"Save it"}));
}

TEST(HeadlessText, MarkupIsMeasuredOnItsPlainText) {
  EXPECT_EQ(measureMarkup("a&amp;b", -1, 120), (Size{24, 16}));
  EXPECT_EQ(measureMarkup("<b>bold</b> <span style=\"font-size:150%\">x</span>", -1, 120),
            (Size{48, 16}));
  EXPECT_EQ(measureMarkup("<div>ab</div><div>cde</div>", -1, 120), (Size{24, 32}));
  EXPECT_EQ(measureMarkup("<a href=\"http://x\">link</a> text", 40, 120), (Size{32, 32}));
  // A link is never broken: where its words do not all fit on the line,
  // it starts the next ("aaaa" then "b cc", not "aaaa b" then "cc").
  EXPECT_EQ(measureMarkup("aaaa <a href=\"http://x\">b cc</a>", 48, 120), (Size{32, 32}));
  EXPECT_EQ(measureMarkup("aaaa <a href=\"http://x\">b cc</a>", 72, 120), (Size{72, 16}));
  // Invalid markup measures as empty.
  EXPECT_EQ(measureMarkup("<b>open", -1, 120), (Size{0, 16}));
}

}  // namespace
}  // namespace headless
}  // namespace mui
