#include "SystemConfiguration/SCDynamicStoreCopySpecific.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

TEST(SystemConfiguration_SCDynamicStore, LocalHostNameIsHostNameUpToFirstDot) {
  char buf[256] = {};
  ASSERT_EQ(0, gethostname(buf, sizeof(buf) - 1));
  std::string expected(buf);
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
  CFRelease(name);
}
