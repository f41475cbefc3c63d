#include "tqcore/base/io/EndpointUri.h"

#include <gtest/gtest.h>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"

namespace {

std::string keyText(const char* key) {
  io::registerTranslations(0);
  return LOC_TR(key);
}

// The parts of a parsed URI as one comparable text; "-" marks a null part.
std::string parts(const io::EndpointUri& u) {
  auto part = [](const char* p) { return std::string(p ? p : "-"); };
  return part(u.scheme.get()) + "|" + part(u.user.get()) + "|" + part(u.password.get()) + "|" +
         part(u.endpoint.get()) + "|" + part(u.path.get()) + "|" + part(u.query.get()) + "|" +
         part(u.fragment.get());
}

TEST(io_EndpointUri, ParseTable) {
  loc::LocaleSetter english("en");
  struct Case {
    const char* text;
    const char* parts;  // scheme|user|password|endpoint|path|query|fragment
  };
  const Case cases[] = {
      {"HTTPS://me:p%3As+s@host-a:8443//a/b?x=1&y=%20#frag",
       "https|me|p:s+s|host-a:8443|a/b|x=1&y=%20|frag"},
      {"host-a/path", "-|-|-|host-a|path|-|-"},
      {"http://[fe80::1]:80/x", "http|-|-|[fe80::1]:80|x|-|-"},
      {"http://host", "http|-|-|host||-|-"},
      {"http://host?q#f", "http|-|-|host||q|f"},
      {"http://host#f?q", "http|-|-|host||-|f?q"},
      {"http://host/", "http|-|-|host||-|-"},
      {"tq+x-1.y://user@h", "tq+x-1.y|user|-|h||-|-"},
      {"1http://h", "-|-|-|1http:|h|-|-"},
      {"mailto:a@b", "-|mailto|a|b||-|-"},
      {"http://a/b@c", "http|-|-|a|b@c|-|-"},
      {"", "-|-|-|||-|-"},
  };
  for (const Case& c : cases) {
    io::EndpointUri uri;
    uri.parse(c.text);
    EXPECT_EQ(parts(uri), c.parts) << c.text;
  }

  io::EndpointUri empty;
  empty.parse(nullptr);
  EXPECT_EQ(parts(empty), "-|-|-|-|-|-|-");
}

TEST(io_EndpointUri, ParseErrorsLeaveTheRecordAlone) {
  loc::LocaleSetter english("en");
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"http://a:b:c@host/", "io_error_endpoint_general"},
      {"http://[fe80::1", "io_error_endpoint_bracket"},
      {"http://u:%4@host", "io_error_endpoint_badescape"},
  };
  for (const Case& c : cases) {
    io::EndpointUri uri;
    uri.parse("http://before/");
    try {
      uri.parse(c.text);
      ADD_FAILURE() << c.text;
    } catch (const io::EndpointInvalid& e) {
      EXPECT_EQ(e.str(), keyText(c.key)) << c.text;
    }
    EXPECT_EQ(parts(uri), "http|-|-|before||-|-") << c.text;
  }
}

TEST(io_EndpointUri, QueryParsing) {
  loc::LocaleSetter english("en");
  io::UriQueryMap q = io::parseUriQuery("a=1;b=%41+c", true);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_STREQ(q["a"].str(), "1");
  EXPECT_STREQ(q["b"].str(), "A c");
  EXPECT_STREQ(io::parseUriQuery("b=+", false)["b"].str(), "+");
  EXPECT_STREQ(io::parseUriQuery("e=", false)["e"].str(), "");
  EXPECT_TRUE(io::parseUriQuery(nullptr, false).empty());
  EXPECT_TRUE(io::parseUriQuery("", false).empty());

  struct Case {
    const char* query;
    const char* key;
  };
  const Case cases[] = {
      {"a=1&a=2", "io_error_endpoint_general"},  {"=1", "io_error_endpoint_general"},
      {"a", "io_error_endpoint_general"},        {"a=1&&b=2", "io_error_endpoint_general"},
      {"a=1&", "io_error_endpoint_general"},     {"%61=1&a=2", "io_error_endpoint_general"},
      {"a=%4", "io_error_endpoint_badescape"},   {"a=%", "io_error_endpoint_badescape"},
      {"a=%zz", "io_error_endpoint_badescape"},  {"a=%4g", "io_error_endpoint_badescape"},
  };
  for (const Case& c : cases) {
    try {
      io::parseUriQuery(c.query, true);
      ADD_FAILURE() << c.query;
    } catch (const io::EndpointInvalid& e) {
      EXPECT_EQ(e.str(), keyText(c.key)) << c.query;
    }
  }
}

TEST(io_EndpointUri, PathAndQueryBuilding) {
  loc::LocaleSetter english("en");
  io::UriQueryMap q;
  q["q"] = plat::String("x y");
  q["flag"] = plat::String();
  q["k"] = plat::String("\xc3\xa9");
  EXPECT_STREQ(io::makeUriPathQuery("a/b", q).str(), "/a/b?flag&k=%C3%A9&q=x%20y");
  EXPECT_STREQ(io::makeUriPathQuery("/a", io::UriQueryMap()).str(), "/a");
  EXPECT_STREQ(io::makeUriPathQuery("", io::UriQueryMap()).str(), "/");

  EXPECT_STREQ(io::makeUriPathQuery("a", "x=1").str(), "/a?x=1");
  EXPECT_STREQ(io::makeUriPathQuery("/a", "").str(), "/a");
  EXPECT_STREQ(io::makeUriPathQuery("/a", (const char*)nullptr).str(), "/a");
}

TEST(io_EndpointUri, EscapeAndUnescape) {
  loc::LocaleSetter english("en");
  EXPECT_STREQ(io::uriEscape("aZ09*-._ ~/+%&=\xc3\xa9", true).str(),
               "aZ09*-._%20%7E%2F%2B%25%26%3D%C3%A9");
  EXPECT_STREQ(io::uriEscape("\xc3\xa9 ", false).str(), "\xc3\xa9%20");
  EXPECT_STREQ(io::uriUnescape("%41%6a+b%2B", true).str(), "Aj b+");
  EXPECT_STREQ(io::uriUnescape("+", false).str(), "+");
  // Decoded bytes that are not UTF-8 are repaired.
  EXPECT_STREQ(io::uriUnescape("a%FFb", false).str(), "a\xef\xbf\xbd" "b");
  // Escaping then unescaping gives the text back.
  const char* text = "x y&z=\xe2\x82\xac%";
  EXPECT_STREQ(io::uriUnescape(io::uriEscape(text, true).str(), false).str(), text);
}

}  // namespace
