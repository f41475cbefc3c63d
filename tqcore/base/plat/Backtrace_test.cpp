/*
 * Checks that getBacktrace gives between one and 62 lines and that the first line is not its own
 * frame.
 */
#include "tqcore/base/plat/Backtrace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(os_Backtrace, ListsFramesWithoutTheCapturingOne) {
  plat::CStrVector lines = os::getBacktrace();
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines.size(), 62u);
  EXPECT_EQ(std::string::npos, std::string(lines[0]).find("getBacktrace")) << lines[0];
}

}  // namespace
