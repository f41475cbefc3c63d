#include "tqcore/base/http/HeaderTokenizer.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/http/HttpError.h"

namespace http {
namespace {

// The tokens joined by "|", or "!" and the error text.
std::string tokens(const char* value) {
  HeaderTokenizer t(value);
  std::string out, token;
  try {
    while (t.next(token)) out += (out.empty() ? "" : "|") + token;
  } catch (HttpParseException& e) {
    return "!" + std::string(e.str());
  }
  return out;
}

TEST(HeaderTokenizer, Lists) {
  struct Case {
    const char* value;
    const char* tokens;
  } cases[] = {
      {"", ""},
      {" , ,", ""},
      {"keep-alive, Close", "keep-alive|Close"},
      {"a,b\t c,,d", "a|b|c|d"},
      {"a\r\n b", "a|b"},
      {"x1!#$%&'*+.^_`|~", "x1!#$%&'*+.^_`|~"},
      {"a,\r\nb", "!parse error: SP|HT must follow CRLF in LWS"},
      {"a\r\nb", "!CR in field must introduce LWS"},
      {"a\rb", "!CR in field must introduce LWS"},
      {"a;q=1", "!sep/CTRL in token"},
      {"a b=c", "!sep/CTRL in token"},
      {"\"quoted\"", "!sep/CTRL in token"},
      {"a\x01", "!sep/CTRL in token"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.value), c.tokens) << c.value;
}

TEST(HeaderTokenizer, HasTokenIgnoresCase) {
  EXPECT_TRUE(HeaderTokenizer::hasToken("keep-alive, Close", "close"));
  EXPECT_FALSE(HeaderTokenizer::hasToken("closed", "close"));
  EXPECT_FALSE(HeaderTokenizer::hasToken(nullptr, "close"));
}

}  // namespace
}  // namespace http
