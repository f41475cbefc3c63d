#include <SystemConfiguration/SCDynamicStoreCopySpecific.h>

#include <gtest/gtest.h>
#include <unistd.h>

TEST(SCDynamicStore, LocalHostNameIsHostNameUpToFirstDot) {
  char buf[256] = {};
  ASSERT_EQ(0, gethostname(buf, sizeof(buf) - 1));
  std::string expected(buf);
  expected = expected.substr(0, expected.find('.'));
  std::string name = SCDynamicStoreCopyLocalHostName(nullptr);
  EXPECT_EQ(expected, name);
  EXPECT_EQ(std::string::npos, name.find('.'));
}
