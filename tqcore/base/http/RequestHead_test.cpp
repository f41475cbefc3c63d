/*
 * Tests the request-head checks byte by byte and the formatting as a whole, including the English
 * text and type name of each refusal.
 */
#include "tqcore/base/http/RequestHead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tqcore/base/loc/LocaleSetter.h"

namespace http {
namespace {

// Each of the 256 byte values alone, and inside an otherwise good text.
TEST(RequestHead, EachByteIsJudgedByItsPlace) {
  const char* tokenChars =
      "!#$%&'*+-.^_`|~0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    std::string byte(1, char(b));
    // b != 0 guards strchr, which would match the terminating NUL.
    bool token = b != 0 && strchr(tokenChars, b) != nullptr;
    EXPECT_EQ(token, isHttpToken(byte));
    // The embedded form shows that a byte is judged the same wherever it stands in a token.
    EXPECT_EQ(token, isHttpToken("X-" + byte + "-Y"));
    bool valueOk = b != '\r' && b != '\n' && b != 0;
    // The lambda turns a throw into false so that both outcomes compare as a bool.
    EXPECT_EQ(valueOk, [&] {
      try {
        checkHeaderValue("a" + byte + "b");
        return true;
      } catch (const IllegalRequestText&) {
        return false;
      }
    }());
    bool targetOk = b > ' ' && b != 0x7f;
    EXPECT_EQ(targetOk, [&] {
      try {
        checkRequestTarget("/a" + byte + "b");
        return true;
      } catch (const IllegalRequestText&) {
        return false;
      }
    }());
  }
  EXPECT_FALSE(isHttpToken(""));
}

TEST(RequestHead, FormatsTheHeadOrRefusesItWhole) {
  // English, so that the messages compare with their English texts.
  loc::LocaleSetter english("en");
  HeaderMap headers = {{"Host", "h:80"}, {"x-b", ""}, {"X-a", "1\t2"}};
  // Headers come out in map order, "Host", "X-a", "x-b" here; a tab passes in a value, and an
  // empty value leaves "x-b: ".
  EXPECT_EQ("GET /p?q HTTP/1.1\r\nHost: h:80\r\nX-a: 1\t2\r\nx-b: \r\n\r\n",
            std::string(formatRequestHead("GET", "/p?q", headers).str()));
  struct Case {
    const char* method;
    const char* target;
    const char* name;
    const char* value;
    const char* error;
  } cases[] = {
      {"GET ", "/", "A", "1", "Illegal character in request method"},
      {"GET", "/ ", "A", "1", "Illegal character in request target"},
      {"GET", "/", "A:", "1", "Illegal character in header name"},
      {"GET", "/", "A", "1\r\n", "Illegal character in header value"},
  };
  // Each case breaks exactly one part, so the message names the check that refused it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      formatRequestHead(c.method, c.target, {{c.name, c.value}});
      ADD_FAILURE() << "not refused";
    } catch (const IllegalRequestText& e) {
      EXPECT_STREQ(c.error, e.str());
      EXPECT_STREQ("IllegalRequestText", e.typeName());
    }
  }
}

}  // namespace
}  // namespace http
