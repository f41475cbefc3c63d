/*
 * Tests AssertionFail's message text, SourcePath's compile-time extension stripping, the throwing
 * and warning forms, and the fatal handler. The death tests run the code in a child process.
 * Several install a one-shot SIGABRT handler (SA_RESETHAND), so the child can report or fail again
 * from inside abort before the default action kills it with SIGABRT.
 */
#include "tqcore/base/plat/AssertionFail.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

TEST(AssertionFail, MessageAndDetail) {
  plat::AssertionFail a("p", "tqcore/base/plat/Configuration", 96);
  EXPECT_STREQ("Assertion 'p' failed at tqcore/base/plat/Configuration:96", a.str());
  EXPECT_STREQ("AssertionFail", a.typeName());
  EXPECT_STREQ("p", a.expression());
  EXPECT_EQ(96, a.line());

  // appendf puts ": " between the message and the detail.
  a.appendf("%s", "x");
  EXPECT_STREQ("Assertion 'p' failed at tqcore/base/plat/Configuration:96: x", a.str());
}

TEST(AssertionFail, SourcePathDropsTheExtension) {
  EXPECT_STREQ("tqcore/base/plat/AssertionFail_test", PLAT_SOURCE_PATH);

  // Only a dot after the last '/' counts: "x.tar.gz" gives "x.tar", "dir.d/name" is kept whole
  // because the scan stops at '/' first, and "" stays "".
  struct Case {
    const char* expected;
    std::string got;
  } cases[] = {
      {"a/b/Utf8", plat::SourcePath<sizeof("a/b/Utf8.cpp")>("a/b/Utf8.cpp").path},
      {"x.tar", plat::SourcePath<sizeof("x.tar.gz")>("x.tar.gz").path},
      {"dir.d/name", plat::SourcePath<sizeof("dir.d/name")>("dir.d/name").path},
      {"", plat::SourcePath<sizeof("")>("").path},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.got);
}

TEST(AssertionFail, ThrowingFormIsAnOrdinaryException) {
  int count = 0;
  try {
    PLAT_ASSERT_THROW(count == 1);
    FAIL() << "no throw";
  } catch (const plat::Exception& e) {
    std::string msg = e.str();
    EXPECT_EQ(0u, msg.find("Assertion 'count == 1' failed at tqcore/base/plat/AssertionFail_test:"))
        << msg;
    EXPECT_STREQ("AssertionFail", e.typeName());
  }
  // A true condition neither throws nor ends the test.
  PLAT_ASSERT_THROW(count == 0);
}

TEST(AssertionFail, WarningIsLoggedAndReturns) {
  testsupport::LogCapture log("assertcap", "Assertion", 0);
  plat::assertionWarning(plat::AssertionFail("warned", "a/b", 7));
  // A passing fatal check logs nothing, so the capture holds only the warning.
  PLAT_ASSERT(true);
  EXPECT_EQ(log.records(), (std::vector<testsupport::LogRecord>{
                               {0, "Assertion", "Warning: Assertion 'warned' failed at a/b:7"}}));
}

TEST(AssertionFailDeathTest, FailedCheckAbortsWithMessage) {
  // The expected message names the line of the check inside the lambda defined on the next line.
  int line = __LINE__ + 1;
  auto check = [](int value) { PLAT_ASSERT(value == 2); };
  std::string expected =
      "Assertion 'value == 2' failed at tqcore/base/plat/AssertionFail_test:" + std::to_string(line);
  // The handler writes the message and a newline to standard error before aborting.
  EXPECT_DEATH(check(1), expected + "\n");
  EXPECT_EXIT(
      {
        int n = 3;
        PLAT_ASSERT_MSG(n < 0, "n is %d", n);
      },
      testing::KilledBySignal(SIGABRT), "failed at tqcore/base/plat/AssertionFail_test:[0-9]+: n is 3\n");
}

// The fatal handler logs the message and a stack trace before aborting;
// the child reports what the "Assertion" source received on standard error.
TEST(AssertionFailDeathTest, FatalFailureIsLoggedWithAStackTrace) {
  // The capture is a heap-allocated static so that the capture-less lambda used as the signal
  // handler can reach it.
  EXPECT_EXIT(
      {
        static testsupport::LogCapture* log = new testsupport::LogCapture("assertcap", "Assertion", 0);
        struct sigaction sa = {};
        sa.sa_handler = [](int) {
          std::vector<testsupport::LogRecord> r = log->records();
          // rfind with position 0 is a prefix test: the second record must be a stack-trace line
          // at the same level as the message.
          bool trace = r.size() > 1 && r[1].level == 0 && r[1].text.rfind("stacktrace: ", 0) == 0;
          fprintf(stderr, "logged[%s] trace=%d\n",
                  r.empty() ? "" : (std::to_string(r[0].level) + " " + r[0].text).c_str(), int(trace));
        };
        sa.sa_flags = SA_RESETHAND;
        sigaction(SIGABRT, &sa, nullptr);
        plat::assertionFailed(plat::AssertionFail("x", "a/b", 9));
      },
      testing::KilledBySignal(SIGABRT),
      "Assertion 'x' failed at a/b:9\nlogged\\[0 Assertion 'x' failed at a/b:9\\] trace=1\n");
}

// Fails a second check from inside the fatal handler (through the abort
// signal) to show that the handler does not run twice.
void failAgain(int) { plat::assertionFailed(PLAT_ASSERTION("second")); }

// failAgain runs inside abort while the handler is already marked as running, so the second
// failure aborts without printing; SA_RESETHAND gives that abort the default action. The anchored
// pattern allows only the first line.
TEST(AssertionFailDeathTest, FailureInsideTheHandlerAbortsWithoutASecondMessage) {
  EXPECT_EXIT(
      {
        struct sigaction sa = {};
        sa.sa_handler = failAgain;
        sa.sa_flags = SA_RESETHAND;
        sigaction(SIGABRT, &sa, nullptr);
        plat::assertionFailed(PLAT_ASSERTION("first"));
      },
      testing::KilledBySignal(SIGABRT),
      "^Assertion 'first' failed at tqcore/base/plat/AssertionFail_test:[0-9]+\n$");
}

}  // namespace
