/*
 * Tests the separators, the byte-wise escaping and the questionMarkNeeded switch of UriBuilder.
 */
#include "tqcore/base/http/UriBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(UriBuilder, ParametersFollowTheBaseWithQuestionMarkThenAmpersand) {
  http::UriBuilder b;
  // The base is appended unescaped; only addParam escapes.
  b.append("https://sign.example/login");
  b.addParam("a", "1");
  b.addParam("b", "2");
  EXPECT_STREQ("https://sign.example/login?a=1&b=2", b.str());
}

TEST(UriBuilder, NamesAndValuesAreEscapedByteByByte) {
  struct Case {
    const char* name;
    const char* value;
    const char* expected;
  } cases[] = {
      {"q", "a b/c", "?q=a%20b%2Fc"},
      {"k", "\xC3\xA9", "?k=%C3%A9"},
      {"az*-._09", "AZ*-._19", "?az*-._09=AZ*-._19"},
      {"e", "", "?e="},
      {"n&m=", "?#+%", "?n%26m%3D=%3F%23%2B%25"},
  };
  // The cases cover a UTF-8 character escaped as its two bytes, the unescaped set, an empty value,
  // and reserved signs such as "&", "=" and "%".
  for (const Case& c : cases) {
    http::UriBuilder b;
    b.addParam(c.name, c.value);
    EXPECT_STREQ(c.expected, b.str()) << c.name;
  }
}

TEST(UriBuilder, WithoutQuestionMarkTheFirstParameterHasNoSeparator) {
  http::UriBuilder b;
  b.append("https://h/p?x=1&");
  // The base already ends its query with "&", so the first parameter needs no separator.
  b.questionMarkNeeded = false;
  b.addParam("a", "1");
  b.addParam("b", "2");
  EXPECT_STREQ("https://h/p?x=1&a=1&b=2", b.str());
}

}  // namespace
