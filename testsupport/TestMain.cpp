// Test main shared by every test program.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Death tests run in processes that may have threads; the threadsafe style
  // re-executes the test binary instead of forking a threaded process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
