/*
 * Builds a Setup.app tree in a temporary directory and checks the bundle path, the resource
 * directory and the Info.txt values, both before and after Contents/Resources exists. It then
 * checks that an executable outside any .app has no bundle but still has an identifier.
 */
#include <Foundation/NSBundle.h>

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "testsupport/TempDir.h"

TEST(Foundation_NSBundle, AppLayoutAboveTheExecutableIsTheBundle) {
  testsupport::TempDir dir;
  const std::string app = dir.file("Setup.app");
  for (const char* sub : {"", "/Contents", "/Contents/MacOS"})
    ASSERT_EQ(0, mkdir((app + sub).c_str(), 0700)) << sub;
  testsupport::writeFile(app + "/Contents/Info.txt", "CFBundleIdentifier=com.example.setup\nLSUIElement=0\n");

  // Built before Contents/Resources exists, so the resource path falls back to the MacOS
  // directory.
  NSBundle noResources(app + "/Contents/MacOS/setup");
  ASSERT_NE(nullptr, noResources.bundlePath());
  EXPECT_EQ(app, *noResources.bundlePath());
  EXPECT_EQ(app + "/Contents/MacOS", noResources.resourcePath());
  EXPECT_EQ("com.example.setup", *noResources.bundleIdentifier());
  EXPECT_EQ("0", noResources.infoDictionary()["LSUIElement"]);

  ASSERT_EQ(0, mkdir((app + "/Contents/Resources").c_str(), 0700));
  NSBundle withResources(app + "/Contents/MacOS/setup");
  EXPECT_EQ(app + "/Contents/Resources", withResources.resourcePath());

  // The bin directory is never created; bundle detection works on the path text alone.
  NSBundle bare(dir.file("bin/setup"));
  EXPECT_EQ(nullptr, bare.bundlePath());
  EXPECT_EQ(dir.file("bin"), bare.resourcePath());
  ASSERT_NE(nullptr, bare.bundleIdentifier());  // the build's constant
}
