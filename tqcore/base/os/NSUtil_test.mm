#include "tqcore/base/os/NSUtil.h"

#import <Foundation/NSString.h>

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TempDir.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/MainBundle.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Utf8.h"

TEST(os_NsStringFromUtf8, ValidTextPassesAndBadBytesAreRepaired) {
  os::AutoreleasePool pool;
  EXPECT_EQ(nil, os::nsStringFromUtf8(nullptr));
  EXPECT_STREQ("gr\xC3\xBC\xC3\x9F", os::utf8FromNsString(os::nsStringFromUtf8("gr\xC3\xBC\xC3\x9F")));
  EXPECT_STREQ("abc", os::utf8FromNsString(os::nsStringFromUtf8("abcdef", 3)));
  EXPECT_EQ(nullptr, os::utf8FromNsString(nil));

  const char truncated[] = "abc\xE2\x82";  // a 3-byte sequence cut after 2
  std::string repaired = plat::makeValidUtf8(truncated).str();
  ASSERT_EQ(0u, repaired.find("abc\xEF\xBF\xBD"));
  EXPECT_EQ(repaired, os::utf8FromNsString(os::nsStringFromUtf8(truncated)));
  EXPECT_EQ(repaired, os::utf8FromNsString(os::nsStringFromUtf8(truncated, 5)));
  EXPECT_STREQ("x\xEF\xBF\xBD", os::utf8FromNsString(os::nsStringFromUtf8("x\xFF", -1)));
  // Foundation's precomposition, not a copy: "e" and a combining acute.
  EXPECT_STREQ("caf\xC3\xA9", os::precomposedUtf8(os::nsStringFromUtf8("cafe\xCC\x81")).str());
}

TEST(os_CfStringToUtf8, CopiesTheTextOrGivesNull) {
  EXPECT_TRUE(os::cfStringToUtf8(nullptr).isNull());
  const char* text = "\xE2\x82\xAC 5 \xF0\x9F\x98\x80";  // a euro sign and an emoji
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
  ASSERT_NE(nullptr, s);
  EXPECT_STREQ(text, os::cfStringToUtf8(s).str());

  // CFString and NSString meet through UTF-8, both ways.
  os::AutoreleasePool pool;
  NSString* ns = os::nsStringFromCfString(s);
  EXPECT_STREQ(text, os::utf8FromNsString(ns));
  CFStringRef back = os::cfStringFromNsString(ns);
  ASSERT_NE(nullptr, back);
  EXPECT_STREQ(text, os::cfStringToUtf8(back).str());
  CFRelease(back);
  CFRelease(s);
  EXPECT_EQ(nil, os::nsStringFromCfString(nullptr));
  EXPECT_EQ(nullptr, os::cfStringFromNsString(nil));
}

TEST(os_AutoreleasePool, ReleasesWhatWasAutoreleasedInside) {
  NSString* kept;
  {
    os::AutoreleasePool pool;
    kept = [[NSString alloc] initWithUTF8String:"kept"];
    [kept autorelease];
    [kept retain];
    EXPECT_EQ(2u, [kept retainCount]);
  }
  EXPECT_EQ(1u, [kept retainCount]);
  [kept release];
}

namespace {

void makeDirs(const std::string& base, std::initializer_list<const char*> subs) {
  for (const char* sub : subs)
    ASSERT_EQ(0, mkdir((base + sub).c_str(), 0700)) << sub;
}

}  // namespace

TEST(os_Bundle, AppLayoutAboveTheExecutableIsTheBundle) {
  testsupport::TempDir dir;
  const std::string app = dir.file("Setup.app");
  makeDirs(app, {"", "/Contents", "/Contents/MacOS"});
  testsupport::writeFile(app + "/Contents/Info.txt",
                         "CFBundleIdentifier=com.example.setup\nLSUIElement=0\n");

  os::BundleLayout noResources = os::bundleLayoutOf(app + "/Contents/MacOS/setup");
  EXPECT_EQ(app, noResources.bundlePath);
  EXPECT_EQ(app + "/Contents/MacOS", noResources.resourcePath);
  EXPECT_EQ("com.example.setup", noResources.info["CFBundleIdentifier"]);
  EXPECT_EQ("0", noResources.info["LSUIElement"]);

  makeDirs(app, {"/Contents/Resources"});
  EXPECT_EQ(app + "/Contents/Resources", os::bundleLayoutOf(app + "/Contents/MacOS/setup").resourcePath);

  struct Case {
    std::string exe;
  } bare[] = {{dir.file("bin/setup")}, {dir.file("Setup.app/setup")},
              {dir.file("Contents/MacOS/setup")}, {app + "/Contents/Other/setup"}};
  for (const Case& c : bare) {
    os::BundleLayout l = os::bundleLayoutOf(c.exe);
    EXPECT_EQ("", l.bundlePath) << c.exe;
    EXPECT_EQ(c.exe.substr(0, c.exe.rfind('/')), l.resourcePath) << c.exe;
    EXPECT_FALSE(l.info["CFBundleIdentifier"].empty()) << c.exe;  // the build's constant
  }
}

TEST(os_Bundle, BareExecutableHasNoBundleAndResourcesBesideIt) {
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
  std::string dir(exe);
  dir.erase(dir.rfind('/'));
  EXPECT_TRUE(os::getBundlePath(false).isNull());
  try {
    os::getBundlePath(true);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("App bundle not found", e.str());
  }
  EXPECT_EQ(dir, os::getResourceDir().str());
  EXPECT_FALSE(os::getBundleIdentifier().empty());

  os::setAppIsAgent(1);
  EXPECT_EQ("1", os::mainBundleLayout().info["LSUIElement"]);
}
