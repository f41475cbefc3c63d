#include "tqcore/base/os/PlatformSysColors.h"

#include <gtest/gtest.h>

#include "testsupport/InterfaceStyle.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"

namespace {

using testsupport::setInterfaceStyle;

plat::Color colorOf(const char* name) {
  plat::Color c;
  c.red = c.green = c.blue = -1;
  return plat::getColorOr(name, c);
}

TEST(PlatformSysColors, ContentBgFollowsTheAppearanceWithoutRestart) {
  os::installPlatformSysColors();
  os::installPlatformSysColors();  // a second start-up call is harmless
  setInterfaceStyle(nullptr);
  EXPECT_FALSE(plat::isDarkMode());
  EXPECT_EQ(colorOf("contentBg"), (plat::Color{255, 255, 255}));

  setInterfaceStyle("Dark");
  EXPECT_TRUE(plat::isDarkMode());
  EXPECT_TRUE(plat::isDarkTheme());
  EXPECT_EQ(colorOf("contentBg"), (plat::Color{0, 0, 0}));
  EXPECT_EQ(colorOf("contentText"), (plat::Color{255, 255, 255}));

  setInterfaceStyle("Light");  // only "Dark" is dark
  EXPECT_FALSE(plat::isDarkMode());
  EXPECT_EQ(colorOf("contentBg"), (plat::Color{255, 255, 255}));
  setInterfaceStyle(nullptr);
}

TEST(PlatformSysColors, UnknownNamesAreRefused) {
  os::installPlatformSysColors();
  plat::Color c;
  EXPECT_FALSE(plat::getColor("Navy", c));
  EXPECT_FALSE(plat::getColor("noSuchColour", c));
  EXPECT_TRUE(plat::getColor("#1976d2", c));
  EXPECT_EQ(c, (plat::Color{25, 118, 210}));
}

TEST(PlatformSysColors, ThePlainApplicationLoopRegistersThePlatform) {
  os::AppLoop loop;
  setInterfaceStyle("Dark");
  EXPECT_TRUE(plat::isDarkMode());
  setInterfaceStyle(nullptr);
}

}  // namespace
