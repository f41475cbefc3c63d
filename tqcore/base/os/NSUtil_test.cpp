/*
 * Checks the UTF-8 and CFString conversions, the autorelease pool's release of what was
 * autoreleased inside it, and the bundle answers for an executable that is not inside an ".app"
 * bundle. Invalid input is compared with makeValidUtf8's own output rather than a fixed text.
 */
#include "tqcore/base/os/NSUtil.h"

#include <Foundation/NSBundle.h>
#include <Foundation/NSString.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Utf8.h"

TEST(os_NsStringFromUtf8, ValidTextPassesAndBadBytesAreRepaired) {
  os::AutoreleasePool pool;
  EXPECT_EQ(nullptr, os::nsStringFromUtf8(nullptr));
  EXPECT_STREQ("gr\xC3\xBC\xC3\x9F", os::utf8FromNsString(os::nsStringFromUtf8("gr\xC3\xBC\xC3\x9F")));
  // A length of 3 takes only "abc" from "abcdef", with no NUL needed at that point.
  EXPECT_STREQ("abc", os::utf8FromNsString(os::nsStringFromUtf8("abcdef", 3)));
  EXPECT_EQ(nullptr, os::utf8FromNsString(nullptr));

  const char truncated[] = "abc\xE2\x82";  // a 3-byte sequence cut after 2
  std::string repaired = plat::makeValidUtf8(truncated).str();
  ASSERT_EQ(0u, repaired.find("abc\xEF\xBF\xBD"));
  EXPECT_EQ(repaired, os::utf8FromNsString(os::nsStringFromUtf8(truncated)));
  // A length of 5 covers the whole of "abc" plus the two bytes of the cut sequence, so it must
  // give the same repair as the NUL-terminated form.
  EXPECT_EQ(repaired, os::utf8FromNsString(os::nsStringFromUtf8(truncated, 5)));
  EXPECT_STREQ("x\xEF\xBF\xBD", os::utf8FromNsString(os::nsStringFromUtf8("x\xFF", -1)));
}

TEST(os_CfStringToUtf8, CopiesTheTextOrGivesNull) {
  EXPECT_TRUE(os::cfStringToUtf8(nullptr).isNull());
  const char* text = "\xE2\x82\xAC 5 \xF0\x9F\x98\x80";  // a euro sign and an emoji
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
  ASSERT_NE(nullptr, s);
  EXPECT_STREQ(text, os::cfStringToUtf8(s).str());
  CFRelease(s);
}

TEST(os_AutoreleasePool, ReleasesWhatWasAutoreleasedInside) {
  NSString* kept;
  {
    os::AutoreleasePool pool;
    kept = os::nsStringFromUtf8("kept");
    kept->retain();
    // The count is 2 inside the pool, one reference from the explicit retain and one pending
    // autorelease. After the pool ends only the retain remains.
    EXPECT_EQ(2, kept->retainCount());
  }
  EXPECT_EQ(1, kept->retainCount());
  kept->release();
}

TEST(os_Bundle, BareExecutableHasNoBundleAndResourcesBesideIt) {
  char exe[4096] = {};
  // /proc/self/exe is the Linux link to the running executable. readlink does not NUL-terminate,
  // so the zeroed buffer and the size minus one supply the terminator.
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
  // Without an Info.txt beside the test binary, the identifier is the build's default, so it is
  // not empty.
  EXPECT_FALSE(os::getBundleIdentifier().empty());
  os::AutoreleasePool pool;
  EXPECT_STREQ("caf\xC3\xA9", os::precomposedUtf8(os::nsStringFromUtf8("caf\xC3\xA9")).str());

  os::setAppIsAgent(1);
  EXPECT_EQ("1", NSBundle::mainBundle()->infoDictionary()["LSUIElement"]);
}
