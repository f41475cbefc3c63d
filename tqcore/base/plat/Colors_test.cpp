/*
 * Tests hex parsing, built-in names and how a registered platform interacts with the built-in
 * table. Because setSysColorsImpl accepts only one registration per process, a fake platform is
 * registered lazily by platform(), and the registered flag lets the no-platform test skip once any
 * test has registered it. The fake answers two names and exposes a dark switch, so tests can check
 * override order and theme switching without a restart. A death test checks that a second
 * registration is fatal.
 */
#include "tqcore/base/plat/Colors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using plat::Color;

Color rgb(int r, int g, int b) {
  Color c;
  c.red = r;
  c.green = g;
  c.blue = b;
  return c;
}

// A platform that knows one colour of its own and whose appearance a test flips.
class FakeSysColors : public plat::SysColors {
public:
  bool getColor(const char* name, Color& out) override {
    // The fake answers "contentText" as well as "accent" so a test can show that the platform
    // overrides an entry of the built-in table.
    if (strcmp(name, "accent") != 0 && strcmp(name, "contentText") != 0) return false;
    out = rgb(1, 2, 3);
    return true;
  }
  bool isDarkMode() override { return dark; }
  bool isDarkTheme() override { return dark; }
  // Public so tests can flip the appearance directly; both appearance queries read it.
  bool dark = false;
};

// Set when the fake is registered, since registration cannot be undone within the process.
bool registered = false;

// Registered once per process, on first use by a test that wants it.
FakeSysColors& platform() {
  // The lambda runs once, on first call. The fake is never deleted because the registered
  // implementation must live until exit.
  static FakeSysColors* fake = [] {
    FakeSysColors* f = new FakeSysColors;
    plat::setSysColorsImpl(f);
    registered = true;
    return f;
  }();
  return *fake;
}

TEST(Colors, HexColours) {
  struct Case {
    const char* text;
    bool ok;
    Color want;
  } cases[] = {
      {"#1976d2", true, rgb(25, 118, 210)}, {"#1976D2", true, rgb(25, 118, 210)},
      {"#000000", true, rgb(0, 0, 0)},      {"#ffFFff", true, rgb(255, 255, 255)},
      {"#1976d", false, Color()},           {"#1976d2x", false, Color()},
      {"1976d2", false, Color()},           {"#19 6d2", false, Color()},
      {"", false, Color()},                 {"#g00000", false, Color()},
  };
  for (const Case& c : cases) {
    // The output is preset to 9, 9, 9 so each case also proves that parseHexColor overwrites it,
    // even on failure.
    Color out = rgb(9, 9, 9);
    EXPECT_EQ(plat::parseHexColor(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.want) << c.text;  // zeroed on failure too
  }
}

TEST(Colors, BuiltinNamesAreCaseSensitiveAndNullIsRefused) {
  Color out;
  EXPECT_TRUE(plat::getBuiltinColor("navy", out));
  EXPECT_EQ(out, rgb(0, 0, 0x80));
  EXPECT_TRUE(plat::getBuiltinColor("statusRed", out));
  EXPECT_EQ(out, rgb(0xC9, 0, 0));
  EXPECT_TRUE(plat::getBuiltinColor("#1976d2", out));
  EXPECT_EQ(out, rgb(25, 118, 210));
  EXPECT_FALSE(plat::getBuiltinColor("Navy", out));
  EXPECT_FALSE(plat::getBuiltinColor("noSuchColour", out));
  EXPECT_FALSE(plat::getBuiltinColor(nullptr, out));
}

TEST(Colors, WithoutAPlatformTheAppearanceIsLight) {
  // Whether this test can run depends on test order: once any test has called platform(), the
  // process can no longer show the unregistered behaviour.
  if (registered) GTEST_SKIP() << "a platform is registered in this process";
  EXPECT_FALSE(plat::isDarkMode());
  EXPECT_FALSE(plat::isDarkTheme());
  EXPECT_EQ(plat::getColorOr("contentBg", Color()), rgb(255, 255, 255));
}

TEST(Colors, ThemeFollowsThePlatformAppearanceWithoutRestart) {
  FakeSysColors& fake = platform();
  fake.dark = false;
  EXPECT_EQ(plat::getColorOr("contentBg", Color()), rgb(255, 255, 255));
  EXPECT_EQ(plat::getColorOr("helpBg", Color()), rgb(0xFF, 0xFF, 0xD3));
  // Only the fake's flag changes here; the next lookup sees the new appearance and rebuilds the
  // table for it.
  fake.dark = true;
  EXPECT_TRUE(plat::isDarkMode());
  EXPECT_EQ(plat::getColorOr("contentBg", Color()), rgb(0, 0, 0));
  EXPECT_EQ(plat::getColorOr("helpBg", Color()), rgb(0x44, 0x33, 0x22));
  // statusGreen has the same value in both appearances, so it stays unchanged after the switch to
  // dark.
  EXPECT_EQ(plat::getColorOr("statusGreen", Color()), rgb(0x04, 0x8C, 0x00));  // fixed
  fake.dark = false;
  EXPECT_EQ(plat::getColorOr("contentBg", Color()), rgb(255, 255, 255));
}

TEST(Colors, PlatformAnswersFirstThenTableThenFallback) {
  platform().dark = false;
  EXPECT_EQ(plat::getColorOr("accent", Color()), rgb(1, 2, 3));
  EXPECT_EQ(plat::getColorOr("contentText", Color()), rgb(1, 2, 3));  // overrides the table
  EXPECT_EQ(plat::getColorOr("unknown", rgb(7, 7, 7)), rgb(7, 7, 7));
  EXPECT_EQ(plat::getColorOrFallback("unknown", "accent"), rgb(1, 2, 3));
  EXPECT_EQ(plat::getColorOrFallback("unknown", "teal"), rgb(0, 0x80, 0x80));
  // When neither name is known, the result is 0, 0, 0.
  EXPECT_EQ(plat::getColorOrFallback("unknown", "alsoUnknown"), rgb(0, 0, 0));
}

TEST(ColorsDeathTest, SecondRegistrationIsFatal) {
  // The death statement runs in a child process. Calling platform() there ensures one registration
  // exists before the second, whatever earlier tests did, and the expected message is the
  // assertion's own text.
  EXPECT_DEATH(
      {
        platform();
        plat::setSysColorsImpl(new FakeSysColors);
      },
      "Assertion '!sysColorsImpl' failed");
}

}  // namespace
