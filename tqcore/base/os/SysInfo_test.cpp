/*
 * Tests version parsing and the version text, the host name, and os::HideEnv. The text cases test
 * the ends of the table: 10.8 and 10.15 get no release name, and major versions above 10 never get
 * one, even with a minor in range. The kernel-release cases cover short, long, empty and
 * non-numeric strings.
 */
#include "tqcore/base/os/SysInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/utsname.h>

#include "tqcore/base/os/Env.h"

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

TEST(os_OsVersion, KernelReleaseGivesTheNumbers) {
  struct Case {
    const char* release;
    int major, minor, patch;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0}, {"10.13.6", 10, 13, 6}, {"5.10", 5, 10, 0},
      {"4.19.0.1", 4, 19, 0},      {"", 0, 0, 0},          {"x.1.2", 0, 0, 0},
      {"7-rc1", 7, 0, 0},
  };
  for (const Case& c : cases) {
    os::OsVersion v = os::osVersionFromKernelRelease(c.release);
    EXPECT_EQ(c.major, v.major) << c.release;
    EXPECT_EQ(c.minor, v.minor) << c.release;
    EXPECT_EQ(c.patch, v.patch) << c.release;
    EXPECT_FALSE(v.isServer) << c.release;
  }
  struct utsname u;
  ASSERT_EQ(0, uname(&u));
  // The live check ties getOsVersion to the same parser by comparing only the major number.
  EXPECT_EQ(os::osVersionFromKernelRelease(u.release).major, os::getOsVersion().major);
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
    // While the guard is alive, the variable exists but reads as empty rather than absent.
    EXPECT_STREQ("", getenv("TQ_HIDE_TEST"));
  }
  // Leaving the scope puts the earlier value back.
  EXPECT_STREQ("value", getenv("TQ_HIDE_TEST"));
  os::unsetEnv("TQ_HIDE_TEST");
  EXPECT_EQ(nullptr, getenv("TQ_HIDE_TEST"));
}
