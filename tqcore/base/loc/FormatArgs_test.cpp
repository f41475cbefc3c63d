#include "tqcore/base/loc/FormatArgs.h"

#include <gtest/gtest.h>

#include "testsupport/LogCapture.h"

namespace {

using loc::FormatArgs;

struct Case {
  const char* format;
  const char* expected;
  bool bad;
};

void expectCase(const Case& c, const FormatArgs& args) {
  testsupport::LogCapture log("loctest", "Localize", 110);
  plat::String out = loc::formatArgs(c.format, args);
  EXPECT_STREQ(out.str(), c.expected) << "format " << c.format;
  EXPECT_EQ(log.count("Bad loc string for args - "), c.bad ? 1 : 0) << "format " << c.format;
  if (c.bad) {
    EXPECT_EQ(log.texts().back(), std::string("Bad loc string for args - ") + c.format);
  }
}

TEST(loc_FormatArgs, PositionalTextAndNumber) {
  FormatArgs args;
  args.addText("abc").addInt(7);
  const Case cases[] = {
      {"%1$S of %2$D", "abc of 7", false},
      {"%2$D, %1$S, %1$S", "7, abc, abc", false},
      {"100%% sure: %1$S", "100% sure: abc", false},
      {"%D", "%%D", true},            // two arguments need a number
      {"%3$S", "%%3$S", true},        // beyond the list
      {"%0$S", "%%0$S", true},        // numbers start at 1
      {"%1S", "%%1S", true},          // number without "$"
      {"%2$S", "%%2$S", true},        // wrong kind
      {"%1$D", "%%1$D", true},        // text for D
      {"%+1$S", "%%+1$S", true},      // "+" with S
      {"%.2$2$S", "%%.2$2$S", true},  // precision then a stray "$"
      {"a%", "a%%", true},            // trailing "%"
      {"%1$S and %d", "abc and %%d", true},  // lower case letters are not directives
  };
  for (const Case& c : cases) expectCase(c, args);
}

TEST(loc_FormatArgs, SingleArgumentDirectives) {
  struct Row {
    const char* format;
    int kind;  // 0 signed, 1 unsigned, 2 text
    long long number;
    const char* text;
    const char* expected;
    bool bad;
  };
  const Row rows[] = {
      {"%D", 0, -3, nullptr, "-3", false},
      {"%+D", 0, 3, nullptr, "+3", false},
      {"%+D", 0, -3, nullptr, "-3", false},
      {"%D", 1, 4000000000LL, nullptr, "4000000000", false},
      {"%X", 1, 255, nullptr, "ff", false},
      {"%X", 0, 255, nullptr, "%%X", true},      // X wants an unsigned argument
      {"%+D", 1, 3, nullptr, "%%+D", true},      // "+" only for signed
      {"%.2D", 0, 3, nullptr, "%%.2D", true},    // precision only for S
      {"%.2S", 2, 0, "abcdef", "ab", false},
      {"%.0S", 2, 0, "abcdef", "%%.0S", true},   // precision of at least 1
      {"%.2S", 2, 0, "\xc3\xa9t\xc3\xa9", "\xc3\xa9", false},  // never half a character
      {"%S", 2, 0, "x%y", "x%y", false},         // argument text is not scanned
      {"%++D", 0, 1, nullptr, "%%++D", true},    // each part at most once
      {"%1$1$D", 0, 1, nullptr, "%%1$1$D", true},
      {"%1$+D", 0, 5, nullptr, "+5", false},     // parts in any order
      {"%Q", 0, 1, nullptr, "%%Q", true},
  };
  for (const Row& r : rows) {
    FormatArgs args;
    if (r.kind == 0) args.addInt(int32_t(r.number));
    if (r.kind == 1) args.addUnsigned(uint64_t(r.number));
    if (r.kind == 2) args.addText(r.text);
    expectCase(Case{r.format, r.expected, r.bad}, args);
  }
}

TEST(loc_FormatArgs, SeveralBadDirectivesLogOnce) {
  testsupport::LogCapture log("loctest", "Localize", 110);
  plat::String out = loc::formatArgs("%D %S %", FormatArgs());
  EXPECT_STREQ(out.str(), "%%D %%S %%");
  EXPECT_EQ(log.count("Bad loc string for args"), 1);
}

}  // namespace
