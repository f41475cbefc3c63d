#include "tqcore/base/plat/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/LogTextFilter.h"
#include "tqcore/base/plat/Utf8.h"
#include "testsupport/LogCapture.h"

namespace {

std::string withErrno(const char* prefix, int err, const char* text) {
  return std::string(prefix) + text + " (" + std::to_string(err) + ")";
}

TEST(Exception, LongMessageIsCutBeforeASplitCharacter) {
  // 254 ASCII bytes, then a 2-byte character at bytes 254-255: byte 255 is
  // the NUL, so the character cannot fit whole and is dropped.
  std::string text = std::string(254, 'a') + "\xC3\xA9" + std::string(44, 'b');
  ASSERT_EQ(300u, text.size());
  std::string expected(254, 'a');

  EXPECT_EQ(expected, plat::Exception(text.c_str()).str());
  EXPECT_EQ(expected, plat::Exception(0, "%s", text.c_str()).str());
  EXPECT_EQ(expected, plat::ExceptionFmt("%s", text.c_str()).str());

  // A plain ASCII text keeps all 255 bytes.
  std::string ascii(300, 'x');
  EXPECT_EQ(std::string(255, 'x'), plat::Exception(ascii.c_str()).str());
}

// A text longer than the message passes the log's filter, with the address
// across the cut whole, before it is cut: cut first, an address whose "@"
// lay past the cut kept its user and password in the message, where no
// later filter could see them.
TEST(Exception, ALongTextIsFilteredBeforeItIsCut) {
  const std::string filler(200, 'x'), address = "https://usr-8f3c1a7e:pw-41d9e07c3a6b55@h/p";
  const std::string text = filler + " " + address + " " + std::string(40, 'y');
  const std::string expected = (filler + " https://<redacted>@h/p " + std::string(40, 'y')).substr(0, 255);
  plat::setLogTextFilter(&testsupport::hideUserinfo);
  plat::SystemException system(text.c_str(), ENOENT);
  std::string texts[] = {plat::Exception(text.c_str()).str(), plat::ExceptionFmt("%s", text.c_str()).str(),
                         plat::ExceptionFmt("%s %s %s", filler.c_str(), address.c_str(),
                                            std::string(40, 'y').c_str()).str(),
                         system.str()};
  // A text that fits stays as it is: the filter runs where it is logged or shown.
  std::string shortText = plat::ExceptionFmt("%s", address.c_str()).str();
  plat::setLogTextFilter(nullptr);
  for (const std::string& shown : texts) {
    EXPECT_EQ(expected, shown.substr(0, expected.size()));
    EXPECT_EQ(std::string::npos, shown.find("usr-8f3c")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("pw-41d9")) << shown;
  }
  EXPECT_EQ(address, shortText);
}

// A character across the cut is dropped whole, an address across it is
// filtered whole, and one that runs past the filter's margin is left out
// whole, however the long text comes.
TEST(Exception, ALongTextIsCutOnACharacterBoundaryAndShowsNoPartOfAnAddress) {
  const std::string user = "usr-8f3c1a7e", password = "pw-41d9e07c3a6b55";
  const std::string address = "https://" + user + ":" + password + "@h/p";
  const std::string filler(230, 'x');  // the cut falls inside the password
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"a character across the cut", std::string(254, 'x') + "\xc3\xa9 " + address,
       std::string(254, 'x')},
      {"an address across the cut", filler + " " + address + " tail",
       filler + " https://<redacted>@h/p t"},
      {"an address past the margin",
       filler + " " + address + std::string(plat::FilterCutMargin, 'p') + " tail", filler + " "},
  };
  plat::setLogTextFilter(&testsupport::hideUserinfo);
  for (const Case& c : cases) {
    const size_t half = c.text.size() / 2;
    const std::string first = c.text.substr(0, half), second = c.text.substr(half);
    std::string messages[] = {plat::Exception(c.text.c_str()).str(),
                              plat::ExceptionFmt("%s", c.text.c_str()).str(),
                              plat::ExceptionFmt("%s%s", first.c_str(), second.c_str()).str()};
    for (const std::string& message : messages) {
      EXPECT_EQ(c.message, message) << c.what;
      EXPECT_TRUE(plat::isValidUtf8(message.c_str())) << c.what;
      for (size_t i = 0; i + 6 <= password.size(); ++i)
        EXPECT_EQ(std::string::npos, message.find(password.substr(i, 6))) << c.what;
    }
  }
  plat::setLogTextFilter(nullptr);
}

TEST(Exception, PlainAndFormattedTexts) {
  plat::Exception nullText(static_cast<const char*>(nullptr));
  EXPECT_STREQ("", nullText.str());
  EXPECT_STREQ("", nullText.typeName());

  plat::Exception fmt(0, "Parameter %s not found", "Foo");
  EXPECT_STREQ("Parameter Foo not found", fmt.str());
  EXPECT_STREQ("", fmt.typeName());
  EXPECT_STREQ("Parameter Foo not found", fmt.displayText().str());
}

TEST(Exception, SystemExceptionTexts) {
  struct Case {
    const char* text;
    int err;
    std::string message;
    std::string typeName;
  } cases[] = {
      {"fileOpenFd(/x)", ENOENT, withErrno("fileOpenFd(/x): ", ENOENT, "No such file or directory"),
       "System-" + std::to_string(ENOENT)},
      {"", ENOENT, withErrno("", ENOENT, "No such file or directory"),
       "System-" + std::to_string(ENOENT)},
      {nullptr, EACCES, withErrno("", EACCES, "Permission denied"),
       "System-" + std::to_string(EACCES)},
      {"", 0, "Success (0)", "System-0"},
      {"op", 0, "op: Success (0)", "System-0"},
      {"op", 98765, "op: Unknown error (98765)", "System-98765"},
      {"op", -3, "op: Unknown error (-3)", "System--3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    plat::SystemException e(c.text, c.err);
    EXPECT_EQ(c.message, e.str());
    EXPECT_EQ(c.typeName, e.typeName());
    EXPECT_EQ(c.err, e.errorNumber());
  }
}

TEST(Exception, SystemExceptionShowsTypeName) {
  plat::SystemException e("fileOpenFd(/x)", ENOENT);
  EXPECT_EQ("[System-" + std::to_string(ENOENT) + "] " +
                withErrno("fileOpenFd(/x): ", ENOENT, "No such file or directory"),
            e.displayText().str());
}

TEST(Exception, StdlibExceptionTakesCurrentErrno) {
  errno = EACCES;
  plat::StdlibException e("open(%s)", "/etc/x");
  EXPECT_EQ(withErrno("open(/etc/x): ", EACCES, "Permission denied"), e.str());
  EXPECT_EQ(EACCES, e.errorNumber());

  // A wide character the C locale cannot convert makes the formatting set
  // EILSEQ; the exception keeps the errno of the failed call.
  errno = ENOENT;
  plat::StdlibException w("stat(%ls)", L"\u00e9");
  EXPECT_EQ(ENOENT, w.errorNumber());

  plat::SystemExceptionFmt f("write(%d)", EPIPE, 7);
  EXPECT_EQ(withErrno("write(7): ", EPIPE, "Broken pipe"), f.str());
  EXPECT_EQ("System-" + std::to_string(EPIPE), f.typeName());
}

TEST(Exception, SystemTextIsBoundedByTheMessageArray) {
  std::string text(250, 'z');
  plat::SystemException e(text.c_str(), ENOENT);
  EXPECT_EQ(255u, strlen(e.str()));
  EXPECT_EQ(text + ": No ", e.str());
}

TEST(Exception, SubclassTypeNames) {
  EXPECT_STREQ("TimedOut", plat::TimedOut("Timed out waiting for process to exit").typeName());
  EXPECT_STREQ("EndOfStream", rdr::EndOfStream("End of file").typeName());
  EXPECT_STREQ("End of file", rdr::EndOfStream("End of file").str());
  EXPECT_STREQ("", plat::BadNum("bad").typeName());
  EXPECT_STREQ("[TimedOut] t", plat::TimedOut("t").displayText().str());
  EXPECT_STREQ("bad 3", plat::BadUtf8(0, "bad %d", 3).str());
}

TEST(Exception, CaughtAsBaseAndCopied) {
  try {
    throw rdr::EndOfStream("End of IO stream");
  } catch (const plat::Exception& e) {
    plat::Exception copy = e;
    EXPECT_STREQ("End of IO stream", copy.str());
    EXPECT_STREQ("EndOfStream", copy.typeName());
  }
}

TEST(ExceptionDeathTest, BadUtf8CanBeMadeFatal) {
  plat::BadUtf8 quiet("bad text");
  EXPECT_STREQ("bad text", quiet.str());
  EXPECT_DEATH(
      {
        plat::Configuration::global().set("_BadUtf8Assert", "1", 10);
        plat::BadUtf8 e("bad text");
      },
      "Assertion 'BadUtf8' failed at tqcore/base/plat/Exception:[0-9]+: bad text\n");
}

}  // namespace
