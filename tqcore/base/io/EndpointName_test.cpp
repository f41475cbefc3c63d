/*
 * Tests endpoint-name parsing, formatting, bracketing and escaping, mostly from tables of cases.
 * Each test runs under an English LocaleSetter, and an EndpointInvalid is matched by comparing its
 * message with the translated text of the expected key. The parse table also checks that a failed
 * parse writes neither host nor port.
 */
#include "tqcore/base/io/EndpointName.h"

#include <gtest/gtest.h>

#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"

namespace {

// The text an EndpointInvalid carries for key; tests that compare it run
// under an English LocaleSetter so that the rows are looked up.
std::string keyText(const char* key) {
  // Registers the rows before looking the key up, so that LOC_TR finds them whichever test runs
  // first.
  io::registerTranslations(0);
  return LOC_TR(key);
}

// One row of the parse table: a successful row names host and port, while an error row has a null
// host and a message key.
struct ParseCase {
  const char* text;
  int defaultPort;
  int range;
  bool wantPort;      // the caller takes a port
  const char* host;   // expected host, or null when an error is expected
  int port;
  const char* error;  // expected message key
};

// Printed with each failed expectation so that the row at fault can be told apart.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
  return os << "\"" << c.text << "\" default " << c.defaultPort << " range " << c.range
            << (c.wantPort ? "" : " (no port)");
}

TEST(io_EndpointName, ParseTable) {
  loc::LocaleSetter english("en");
  // Rows cover the empty text, brackets, the offset and literal port forms and port limits:
  // "host:99" with 5900 and range 100 gives 5999, and "host:443" with no port wanted is refused.
  const ParseCase cases[] = {
      {"", 5900, 0, true, "localhost", 5900, nullptr},
      {"", -1, 0, true, nullptr, 0, "io_error_endpoint_empty"},
      {":443", -1, 0, true, "localhost", 443, nullptr},
      {"::1", -1, 0, true, "localhost", 1, nullptr},
      {"[fe80::1]:8080", -1, 0, true, "[fe80::1]", 8080, nullptr},
      {"[fe80::1]", 443, 0, true, "[fe80::1]", 443, nullptr},
      {"[fe80::1", -1, 0, true, nullptr, 0, "io_error_endpoint_bracket"},
      {"[]:1", -1, 0, true, nullptr, 0, "io_error_endpoint_empty"},
      {"[::1]x", -1, 0, true, nullptr, 0, "io_error_endpoint_general"},
      {"[a[b]:1", -1, 0, true, nullptr, 0, "io_error_endpoint_general"},
      {"a]b:1", -1, 0, true, nullptr, 0, "io_error_endpoint_general"},
      {"host:1", 5900, 100, true, "host", 5901, nullptr},
      {"host::1", 5900, 100, true, "host", 1, nullptr},
      {"host:5901", 5900, 100, true, "host", 5901, nullptr},
      {"host:99", 5900, 100, true, "host", 5999, nullptr},
      {"host", 5900, 100, true, "host", 5900, nullptr},
      {"host:0", 5900, 0, true, nullptr, 0, "io_error_endpoint_badport"},
      {"host:70000", 5900, 0, true, nullptr, 0, "io_error_endpoint_badport"},
      {"host:12ab", 5900, 0, true, nullptr, 0, "io_error_endpoint_badport"},
      {"host:99999999999", 5900, 0, true, nullptr, 0, "io_error_endpoint_badport"},
      {"host:-1", 5900, 0, true, nullptr, 0, "io_error_endpoint_badport"},
      {"host:443", 5900, 0, false, nullptr, 0, "io_error_endpoint_badport"},
      {"host:", 5900, 0, true, "host", 5900, nullptr},
      {"host:", -1, 0, false, "host", 0, nullptr},
      {"host", -1, 0, true, nullptr, 0, "io_error_endpoint_badport"},
      {"host:", -1, 0, true, nullptr, 0, "io_error_endpoint_badport"},
      {"host", -1, 0, false, "host", 0, nullptr},
      {"host::", 80, 0, true, "host", 80, nullptr},
  };
  for (const ParseCase& c : cases) {
    // Sentinels: if either value changes on a throw, the parser wrote a result half-way.
    plat::String host("unchanged");
    int port = -7;
    try {
      io::parseEndpointName(c.text, host, c.wantPort ? &port : nullptr, c.defaultPort, c.range);
      // A row that expects an error but parses stops the test here.
      ASSERT_TRUE(c.host) << c << " parsed, expected " << c.error;
      EXPECT_STREQ(host.str(), c.host) << c;
      // The port is compared only when the row passes a port pointer.
      if (c.wantPort) {
        EXPECT_EQ(port, c.port) << c;
      }
    } catch (const io::EndpointInvalid& e) {
      // A row that expects success but throws stops the test here, showing the message.
      ASSERT_TRUE(c.error) << c << " threw " << e.str();
      EXPECT_EQ(e.str(), keyText(c.error)) << c;
      EXPECT_STREQ(e.typeName(), "EndpointInvalid");
      EXPECT_STREQ(host.str(), "unchanged") << c;  // nothing half-written
      EXPECT_EQ(port, -7) << c;
    }
  }
}

// Pins the English texts of two keys so that keyText comparisons are known to use real rows.
TEST(io_EndpointName, MessagesAreTheEnglishTexts) {
  loc::LocaleSetter english("en");
  EXPECT_EQ(keyText("io_error_endpoint_bracket"), "Invalid endpoint: unmatched \"[\" in host");
  EXPECT_EQ(keyText("io_error_endpoint_badescape"), "Invalid endpoint: incorrect % escape");
}

TEST(io_EndpointName, FormatAndCanonical) {
  loc::LocaleSetter english("en");
  struct Case {
    const char* host;
    int port, base, range;
    const char* expected;
  };
  // Rows trace each branch of formatEndpointName: the offset, literal forms above and below the
  // window, the omitted base port, range 0, a host already in brackets, and a negative range.
  const Case cases[] = {
      {"::1", 5901, 5900, 100, "[::1]:1"},
      {"::1", 6000, 5900, 100, "[::1]::6000"},
      {"::1", 5899, 5900, 100, "[::1]::5899"},
      {"::1", 5900, 5900, 100, "[::1]"},
      {"host", 443, -1, 0, "host:443"},
      {"[::1]", 443, -1, 0, "[::1]:443"},
      {"192.0.2.1", 443, -1, -1, "192.0.2.1::443"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(io::formatEndpointName(c.host, c.port, c.base, c.range).str(), c.expected)
        << c.host << " " << c.port;
  // The defaults, basePort -1 and range 0, always write ":port".
  EXPECT_STREQ(io::formatEndpointName("h", 80).str(), "h:80");

  EXPECT_STREQ(io::canonicalEndpointName("[::1]:443", 443).str(), "[::1]");
  EXPECT_STREQ(io::canonicalEndpointName("host-a:8080", 443).str(), "host-a:8080");
  EXPECT_STREQ(io::canonicalEndpointName("[::1]:80", 443).str(), "[::1]:80");
  // Without a default port and without a port in the text, canonicalEndpointName throws.
  EXPECT_THROW(io::canonicalEndpointName("host", -1), io::EndpointInvalid);
}

TEST(io_EndpointName, BracketsAndEscapes) {
  loc::LocaleSetter english("en");
  EXPECT_STREQ(io::bracketHost("fe80::1").str(), "[fe80::1]");
  EXPECT_STREQ(io::bracketHost("[fe80::1]").str(), "[fe80::1]");
  EXPECT_STREQ(io::bracketHost("host").str(), "host");
  EXPECT_STREQ(io::unbracketHost("[fe80::1]").str(), "fe80::1");
  EXPECT_STREQ(io::unbracketHost("host").str(), "host");
  // Each text begins with "[" but does not end in "]", so unbracketHost throws the bracket error
  // for it.
  for (const char* bad : {"[", "[fe80::1", "[x]y"}) {
    try {
      io::unbracketHost(bad);
      ADD_FAILURE() << bad;
    } catch (const io::EndpointInvalid& e) {
      EXPECT_EQ(e.str(), keyText("io_error_endpoint_bracket")) << bad;
    }
  }
  // Checks that the kept punctuation and the UTF-8 bytes pass through, while "/", "%", ":", "?",
  // "#" and a control byte become upper-case escapes.
  EXPECT_STREQ(io::escapeEndpointText("/tmp/a b&'()*+,-.!$;=_~\xc3\xa9%:?#\x01").str(),
               "%2Ftmp%2Fa b&'()*+,-.!$;=_~\xc3\xa9%25%3A%3F%23%01");
}

}  // namespace
