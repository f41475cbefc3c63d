#include "tqcore/base/os/SysInfo.h"

#include <gtest/gtest.h>
#include <string>

#include "tqcore/base/os/Env.h"

#include <Foundation/NSProcessInfo.h>

TEST(os_OsVersion, TextFollowsTheReleaseNameTable) {
  struct Case {
    os::OsVersion v;
    const char* text;
  } cases[] = {
      {{10, 8, 5, false}, "Mac OS X Version 10.8.5"},
      {{10, 9, 0, false}, "Mac OS X Version 10.9.0 Mavericks"},
      {{10, 13, 6, false}, "Mac OS X Version 10.13.6 High Sierra"},
      {{10, 14, 1, true}, "Mac OS X Server Version 10.14.1 Mojave"},
      {{10, 15, 7, false}, "Mac OS X Version 10.15.7"},
      {{11, 2, 3, false}, "Mac OS X Version 11.2.3"},
      {{11, 12, 0, false}, "Mac OS X Version 11.12.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, std::string(os::formatOsVersionString(c.v).str()));
  EXPECT_STREQ("", os::getOsDetail());
}

TEST(os_OsVersion, InjectedVersionIsReported) {
  NSOperatingSystemVersion v{10, 13, 6};
  NSProcessInfo::setOperatingSystemVersionForTesting(v);
  EXPECT_EQ(13, os::getOsVersion().minor);
  EXPECT_EQ("Mac OS X Version 10.13.6 High Sierra", std::string(os::getOsVersionString().str()));
}

TEST(os_HostName, IsNotEmptyAndHasNoDomainPart) {
  std::string name = os::getLocalHostName().str();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(std::string::npos, name.find('.'));
}

TEST(os_Env, HideEnvBlanksAndRestores) {
  os::setEnv("TQ_HIDE_TEST", "value");
  {
    os::HideEnv hide("TQ_HIDE_TEST");
    EXPECT_STREQ("", getenv("TQ_HIDE_TEST"));
  }
  EXPECT_STREQ("value", getenv("TQ_HIDE_TEST"));
  os::unsetEnv("TQ_HIDE_TEST");
  EXPECT_EQ(nullptr, getenv("TQ_HIDE_TEST"));
}
