// Runs a test body in a new run of the test program, so that process-wide
// state left by earlier tests of the same program (logging initialised, the
// stored messages replayed, singletons built) cannot reach it. The test main
// selects the threadsafe death test style, which re-executes the program
// for just this test. A failure inside the body fails the test.
//   TEST(LogSrc, StoredMessagesAreReplayed) {
//     TQ_IN_FRESH_PROCESS({ ...; EXPECT_EQ(a, b); });
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define TQ_IN_FRESH_PROCESS(...)                         \
  do {                                                   \
    auto tqFreshProcessBody = [&]() { __VA_ARGS__; };    \
    EXPECT_EXIT(                                         \
        {                                                \
          tqFreshProcessBody();                          \
          std::exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                               \
        ::testing::ExitedWithCode(0), "");               \
  } while (0)
