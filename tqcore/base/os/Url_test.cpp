/*
 * Tests openUrl and UrlSchemeHandlerGuard through Launch Services, with the URL opener swapped for
 * a shell script that records its arguments and the handler registry moved to a temporary
 * configuration home. A RecordingOpener must exist before openUrl is called, because it installs
 * the script through LSSetURLOpenerProgram and sets "xdg-open" again when it goes. A
 * TempConfigHome must likewise be set up before any handler is set or read. defaultHandler and
 * setDefaultHandler read and write the registry directly, so each guard's effect is checked
 * without going through the guard.
 */
#include "tqcore/base/os/Url.h"

#include <CoreServices/LaunchServices.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "testsupport/TempDir.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/os/OSStatusException.h"

namespace {

// An opener that appends each argument it gets, one per line, to a file,
// and exits with the given status.
class RecordingOpener {
public:
  // The record file is not created here; it only appears once the script runs, which is what ran()
  // tests.
  explicit RecordingOpener(int exitStatus = 0) : record_(dir_.file("record")) {
    std::string script = dir_.file("opener");
    // printf '%s\n' "$@" writes each argument on its own line, so a URL that was split into
    // several arguments would show up as several lines.
    testsupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record_ +
                                       "'\nexit " + std::to_string(exitStatus) + "\n");
    // Without execute permission the script could not be run as the opener.
    chmod(script.c_str(), 0700);
    LSSetURLOpenerProgram(script.c_str());
  }
  ~RecordingOpener() { LSSetURLOpenerProgram("xdg-open"); }

  // Tests only whether the record file exists, so it is true even when the script exited with a
  // failing status.
  bool ran() const {
    struct stat st;
    return stat(record_.c_str(), &st) == 0;
  }
  std::string recorded() const { return testsupport::readFile(record_); }

private:
  testsupport::TempDir dir_;
  std::string record_;
};

// The scheme's default handler through Launch Services, "" for none.
std::string defaultHandler(const char* scheme) {
  CFStringRef cfScheme = CFStringCreateWithCString(nullptr, scheme, kCFStringEncodingUTF8);
  // A null result means the scheme has no handler; the created scheme string is released on both
  // paths.
  CFStringRef handler = LSCopyDefaultHandlerForURLScheme(cfScheme);
  CFRelease(cfScheme);
  if (!handler)
    return "";
  std::string text = os::cfStringToUtf8(handler).str();
  CFRelease(handler);
  return text;
}

OSStatus setDefaultHandler(const char* scheme, const char* bundleId) {
  CFStringRef cfScheme = CFStringCreateWithCString(nullptr, scheme, kCFStringEncodingUTF8);
  CFStringRef cfId = CFStringCreateWithCString(nullptr, bundleId, kCFStringEncodingUTF8);
  // The status is returned as is so that a test can require noErr.
  OSStatus status = LSSetDefaultHandlerForURLScheme(cfScheme, cfId);
  CFRelease(cfScheme);
  CFRelease(cfId);
  return status;
}

// Points the handler registry at a temporary configuration home.
class TempConfigHome {
public:
  // The overwrite flag replaces any existing value; the destructor unsets the variable rather than
  // restoring an earlier one.
  TempConfigHome() { setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1); }
  ~TempConfigHome() { unsetenv("XDG_CONFIG_HOME"); }
  std::string mimeApps() const { return testsupport::readFile(dir_.file("mimeapps.list")); }

private:
  testsupport::TempDir dir_;
};

}  // namespace

TEST(os_OpenUrl, GoodUrlReachesTheOpenerAsOneArgument) {
  RecordingOpener opener;
  // The URL holds an encoded space, query separators and a fragment; a record of exactly the URL
  // plus one newline proves it arrived as a single argument.
  const char* url = "https://example.com/sign-in?state=a%20b&next=/x#top";
  EXPECT_TRUE(os::openUrl(url));
  EXPECT_EQ(std::string(url) + "\n", opener.recorded());
}

TEST(os_OpenUrl, MalformedUrlsRunNothing) {
  RecordingOpener opener;
  // Empty text, no scheme, a raw space, bad or short percent escapes, a scheme starting with '-'
  // or a digit, raw non-ASCII bytes and a control character must all be rejected.
  const char* bad[] = {"",
                       "no scheme here",
                       "https://exa mple.com/",
                       "https://example.com/%zz",
                       "https://example.com/%4",
                       "-x:evil",
                       "1http://example.com/",
                       "https://example.com/\xC3\xA9",
                       "https://example.com/\n"};
  for (const char* url : bad)
    EXPECT_FALSE(os::openUrl(url)) << url;
  EXPECT_FALSE(os::openUrl(nullptr));
  // A false ran() proves that none of the calls reached the script, not only that each one
  // returned false.
  EXPECT_FALSE(opener.ran());
}

TEST(os_OpenUrl, FailingOpenerGivesFalse) {
  RecordingOpener opener(1);
  EXPECT_FALSE(os::openUrl("https://example.com/"));
  // The opener did run, so the false result comes from its exit status 1.
  EXPECT_TRUE(opener.ran());
}

TEST(os_UrlSchemeHandlerGuard, ResetRestoresThePreviousHandler) {
  TempConfigHome home;
  // Seeds an earlier handler so that the guard's reset can be seen handing the scheme back to it.
  ASSERT_EQ(noErr, setDefaultHandler("ploxatest", "org.example.browser"));
  const std::string self = os::getBundleIdentifier().str();
  ASSERT_FALSE(self.empty());
  {
    os::UrlSchemeHandlerGuard guard("ploxatest", true);
    EXPECT_EQ(self, defaultHandler("ploxatest"));
  }
  EXPECT_EQ("org.example.browser", defaultHandler("ploxatest"));
  {
    // With resetOnExit false, the application stays registered after the guard is gone.
    os::UrlSchemeHandlerGuard guard("ploxatest", false);
  }
  EXPECT_EQ(self, defaultHandler("ploxatest"));
}

TEST(os_UrlSchemeHandlerGuard, RefusedSchemeThrowsWithTheStatus) {
  TempConfigHome home;
  try {
    // The space in the scheme makes registration fail with paramErr, so no guard is constructed
    // and no destructor runs.
    os::UrlSchemeHandlerGuard guard("bad scheme", true);
    FAIL() << "no exception";
  } catch (const os::OSStatusException& e) {
    EXPECT_EQ(paramErr, e.status());
    EXPECT_STREQ("LSSetDefaultHandlerForURLScheme: Error in user parameter list. [paramErr] (-50)",
                 e.str());
  }
  // The refused registration leaves the scheme with no handler.
  EXPECT_EQ("", defaultHandler("bad scheme"));
}
