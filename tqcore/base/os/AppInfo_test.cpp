#include "tqcore/base/os/AppInfo.h"

#include <gtest/gtest.h>
#include <string>

TEST(AppInfo, UnsetValuesReadEmptyOrAssert) {
  EXPECT_STREQ("", os::AppInfo::getApp(true));
  EXPECT_STREQ("", os::AppInfo::getCompany(true));
  EXPECT_FALSE(os::AppInfo::isAppSet());
  EXPECT_DEATH(os::AppInfo::getApp(false), "Assertion 'emptyIfUnset \\|\\| app' failed");
  EXPECT_DEATH(os::AppInfo::getPathComp(), "emptyIfUnset \\|\\| pathComp");
  EXPECT_DEATH(os::AppInfo::setApp(nullptr), "Assertion 'a' failed");
  EXPECT_DEATH(os::AppInfo::setGroup(nullptr), "Assertion 'g' failed");
}

TEST(AppInfo, DisplayNameFallsBackToAppNameWithMark) {
  os::AppInfo::setApp("ploxaconnectsetup");
  EXPECT_TRUE(os::AppInfo::isAppSet());
  EXPECT_FALSE(os::AppInfo::isIdentitySet());
  EXPECT_STREQ("ploxaconnectsetup", os::AppInfo::getDisplayName());
  EXPECT_STREQ("ploxaconnectsetup\xC2\xAE", os::AppInfo::getDisplayNameWithMark());

  os::AppInfo::setDisplayName("Setup");
  EXPECT_STREQ("Setup\xC2\xAE", os::AppInfo::getDisplayNameWithMark());
}

TEST(AppInfo, SetFillsTheIdentity) {
  os::AppInfo::set("app", "Tessaly", "ploxa", nullptr, nullptr);
  EXPECT_TRUE(os::AppInfo::isIdentitySet());
  EXPECT_STREQ("Tessaly", os::AppInfo::getCompany());
  EXPECT_STREQ("ploxa", os::AppInfo::getPathComp());
  EXPECT_STREQ("app", os::AppInfo::getDisplayName());

  os::AppInfo::setUserConfigDir("/home/u/.ploxa");
  EXPECT_STREQ("/home/u/.ploxa/config.d", os::AppInfo::getStoreRoot());
}
