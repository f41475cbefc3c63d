// "-uri -" reads at most 8192 bytes from standard input, for at most the
// hand-off's time-out; only the application's scheme is handed on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "libs/tqSetup/UriHandler.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {
namespace {

std::string readThroughPipe(const std::string& input) {
  int fds[2];
  EXPECT_EQ(0, pipe2(fds, O_CLOEXEC));
  EXPECT_EQ(ssize_t(input.size()), write(fds[1], input.data(), input.size()));
  close(fds[1]);
  std::string result;
  try {
    result = readUriFrom(fds[0]).str();
  } catch (const plat::Exception& e) {
    result = std::string("error: ") + e.str();
  }
  close(fds[0]);
  return result;
}

TEST(UriHandler, ReadsTheUriFromInput) {
  EXPECT_EQ("a://b?c=d", readThroughPipe("a://b?c=d\n"));
  EXPECT_EQ(std::string(8192, 'u'), readThroughPipe(std::string(8192, 'u') + "\n"));
  EXPECT_EQ("error: URI too long", readThroughPipe(std::string(8193, 'u')));
}

// A launcher that keeps standard input open: silent, or stopping short of
// the end, it does not hold the hand-off past the bound.
TEST(UriHandler, InputThatDoesNotEndTimesOut) {
  for (const std::string& written : {std::string(), std::string("a://b?c=d\n")}) {
    int fds[2];
    ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
    ASSERT_EQ(ssize_t(written.size()), write(fds[1], written.data(), written.size()));
    auto start = std::chrono::steady_clock::now();
    try {
      readUriFrom(fds[0], 200);
      ADD_FAILURE() << "no time-out after '" << written << "'";
    } catch (const plat::TimedOut& e) {
      EXPECT_STREQ("Timed out reading the URI", e.str());
    }
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::seconds(8));
    close(fds[0]);
    close(fds[1]);
  }
}

TEST(UriHandler, OnlyTheApplicationsSchemeIsHandedOn) {
  EXPECT_NO_THROW(checkHandoffUri("COM.ploxa.ploxaconnectsetup://signin?ticket=1"));
  for (const char* uri : {"other://x", "signin?ticket=1", ""}) {
    try {
      checkHandoffUri(uri);
      ADD_FAILURE() << uri;
    } catch (const plat::Exception& e) {
      EXPECT_EQ(0u, std::string(e.str()).rfind("Unsupported URI scheme", 0)) << uri << e.str();
    }
  }
  EXPECT_THROW(checkHandoffUri(nullptr), plat::Exception);
}

}  // namespace
}  // namespace tqSetup
