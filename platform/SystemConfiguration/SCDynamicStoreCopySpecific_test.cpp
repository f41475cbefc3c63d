#include "SystemConfiguration/SCDynamicStoreCopySpecific.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// The kernel's host name, read from /proc rather than through the call the
// stand-in makes, up to its first dot.
TEST(SystemConfiguration_SCDynamicStore, LocalHostNameIsHostNameUpToFirstDot) {
  std::ifstream in("/proc/sys/kernel/hostname");
  std::string expected;
  ASSERT_TRUE(std::getline(in, expected)) << "no /proc/sys/kernel/hostname";
  expected = expected.substr(0, expected.find('.'));
  CFStringRef name = SCDynamicStoreCopyLocalHostName(nullptr);
  if (expected.empty()) {
    EXPECT_EQ(nullptr, name);
    return;
  }
  ASSERT_NE(nullptr, name);
  char text[256];
  ASSERT_TRUE(CFStringGetCString(name, text, sizeof(text), kCFStringEncodingUTF8));
  EXPECT_EQ(expected, text);
  EXPECT_EQ(std::string::npos, std::string(text).find('.'));
  CFRelease(name);
}
