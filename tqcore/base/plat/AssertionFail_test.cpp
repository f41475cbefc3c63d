#include "tqcore/base/plat/AssertionFail.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

TEST(AssertionFail, MessageAndDetail) {
  plat::AssertionFail a("p", "tqcore/base/plat/Configuration", 96);
  EXPECT_STREQ("Assertion 'p' failed at tqcore/base/plat/Configuration:96", a.str());
  EXPECT_STREQ("AssertionFail", a.typeName());
  EXPECT_STREQ("p", a.expression());
  EXPECT_EQ(96, a.line());

  a.appendf("%s", "x");
  EXPECT_STREQ("Assertion 'p' failed at tqcore/base/plat/Configuration:96: x", a.str());
}

TEST(AssertionFail, SourcePathDropsTheExtension) {
  EXPECT_STREQ("tqcore/base/plat/AssertionFail_test", PLAT_SOURCE_PATH);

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
  PLAT_ASSERT_THROW(count == 0);
}

// A named destination that keeps what the "Assertion" source writes.
class CaptureDest : public plat::LogDest {
public:
  CaptureDest() : LogDest("assertcap") {}
  void write(int level, const char* source, const char* text) override {
    if (std::string(source) == "Assertion") lines.push_back(std::to_string(level) + " " + text);
  }
  std::vector<std::string> lines;
};

TEST(AssertionFail, WarningIsLoggedAndReturns) {
  CaptureDest dest;
  plat::setLogOverride("Assertion:assertcap:0");
  plat::initLogging();
  plat::assertionWarning(plat::AssertionFail("warned", "a/b", 7));
  PLAT_ASSERT(true);
  plat::setLogOverride(nullptr);
  ASSERT_EQ(1u, dest.lines.size());
  EXPECT_EQ("0 Warning: Assertion 'warned' failed at a/b:7", dest.lines[0]);
}

TEST(AssertionFailDeathTest, FailedCheckAbortsWithMessage) {
  int line = __LINE__ + 1;
  auto check = [](int value) { PLAT_ASSERT(value == 2); };
  std::string expected =
      "Assertion 'value == 2' failed at tqcore/base/plat/AssertionFail_test:" + std::to_string(line);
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
  EXPECT_EXIT(
      {
        static CaptureDest dest;
        plat::setLogOverride("Assertion:assertcap:0");
        plat::initLogging();
        struct sigaction sa = {};
        sa.sa_handler = [](int) {
          bool trace = dest.lines.size() > 1 && dest.lines[1].rfind("0 stacktrace: ", 0) == 0;
          fprintf(stderr, "logged[%s] trace=%d\n", dest.lines.empty() ? "" : dest.lines[0].c_str(),
                  int(trace));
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
