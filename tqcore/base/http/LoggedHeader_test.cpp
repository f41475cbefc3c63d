/*
 * Checks http::loggedHeaderValue three ways: against a table of header name, value and expected
 * log text; against the named-value cases shared with every other writer; and against every word
 * of the credential-name list in several name shapes. Each failing expectation prints the name and
 * value, so the failing case can be found directly.
 */
#include "tqcore/base/http/LoggedHeader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "testsupport/LoggedValueCases.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/io/SecretName.h"

namespace http {
namespace {

TEST(LoggedHeader, SecretsAreHiddenAddressesRedactedTheRestKept) {
  // One row: the header name, its raw value, and the exact text expected in the log.
  struct Case {
    // Header name as sent, in whatever case the row tests.
    const char* name;
    // Raw header value before redaction.
    const char* value;
    // Expected result. For wholly secret headers this is io::RedactedMarker itself, so a change to
    // the marker text needs no change here.
    const char* logged;
  } cases[] = {
      // Credential headers and every name with a secret's word, in any case.
      {"Authorization", "Bearer tok-1", io::RedactedMarker},
      {"proxy-authorization", "Basic dTpw", io::RedactedMarker},
      {"COOKIE", "sid=1", io::RedactedMarker},
      {"Set-Cookie", "sid=1; Path=/", io::RedactedMarker},
      {"Set-Cookie2", "sid=1", io::RedactedMarker},
      {"X-Access-Token", "t", io::RedactedMarker},
      {"X-Api-KEY", "k", io::RedactedMarker},
      {"X-Client-Secret", "s", io::RedactedMarker},
      {"X-Session-Id", "s", io::RedactedMarker},
      {"Tessaly-Ticket", "t", io::RedactedMarker},
      {"X-Signature", "sig", io::RedactedMarker},
      {"X-Password", "pw", io::RedactedMarker},
      {"X-Pwd", "pw", io::RedactedMarker},
      {"Proxy-Pass", "pw", io::RedactedMarker},
      {"X-Credential", "c", io::RedactedMarker},
      {"X-OAuth-State", "s", io::RedactedMarker},
      {"Cookie-Jar", "c", io::RedactedMarker},
      // A challenge says why a request was refused; its answer stays hidden.
      {"WWW-Authenticate", "Bearer realm=\"api\", error=\"invalid_token\"",
       "Bearer realm=\"api\", error=\"invalid_token\""},
      {"Proxy-Authenticate", "Basic realm=\"proxy\"", "Basic realm=\"proxy\""},
      {"X-Auth-Token", "t", io::RedactedMarker},
      {"X-XSRF-TOKEN", "t", io::RedactedMarker},
      // Addresses: the user part, query values and fragment go.
      {"Location", "https://u:pw@next.example/cb?ticket=T1&state=S1#frag",
       "https://<redacted>@next.example/cb?ticket=<redacted>&state=<redacted>"},
      {"location", "/other?ticket=T1#frag", "/other?ticket=<redacted>"},
      {"Content-Location", "https://h/doc?sig=S1", "https://h/doc?sig=<redacted>"},
      {"Location", "https://h/plain", "https://h/plain"},
      // Refresh keeps its delay.
      {"Refresh", "5; url=https://u:pw@h/p?t=T1#f", "5; url=https://<redacted>@h/p?t=<redacted>"},
      {"Refresh", "0;URL = 'https://h/p?t=T1'", "0;URL = 'https://h/p?t=<redacted>'"},
      {"Refresh", "3, https://h/p?t=T1", "3, https://h/p?t=<redacted>"},
      {"Refresh", "30", "30"},
      {"Refresh", "https://u:pw@h/p", "https://<redacted>@h/p"},
      // Each address of a Link.
      {"Link", "<https://h/a?t=T1>; rel=\"next\", </b?s=S1#f>; rel=prev",
       "<https://h/a?t=<redacted>>; rel=\"next\", </b?s=<redacted>>; rel=prev"},
      {"Link", "<https://u:pw@h/a", "<https://<redacted>@h/a"},
      // Any other header whose value holds an absolute address.
      {"X-Redirect-To", "https://u:pw@h/p?t=T1", "https://<redacted>@h/p?t=<redacted>"},
      {"Referer", " ploxa://h/p?state=S1", " ploxa://h/p?state=<redacted>"},
      {"X-Note", "see 1ftp://u:pw@h/", "see 1ftp://<redacted>@h/"},
      // Every address of a value, wherever it stands and whatever its shape:
      // a Link item without brackets, one after a bracketed item, a second
      // absolute address, one without a scheme, a relative one with a query.
      {"Link", "https://u:pw@h/p?ticket=T; rel=next", "https://<redacted>@h/p?ticket=<redacted>; rel=next"},
      {"Link", "<https://h/a?t=T1>; rel=next, https://u:pw@h/b?t=T2; rel=prev",
       "<https://h/a?t=<redacted>>; rel=next, https://<redacted>@h/b?t=<redacted>; rel=prev"},
      {"X-Note", "from https://h/a to https://u:pw@h/b?t=T1.",
       "from https://h/a to https://<redacted>@h/b?t=<redacted>."},
      {"X-Redirect", "/cb?ticket=T", "/cb?ticket=<redacted>"},
      {"X-Location", "//u:pw@h/p", "//<redacted>@h/p"},
      {"X-Proxy", "u:pw@proxy:3128", "<redacted>@proxy:3128"},
      {"X-Next", "next=\"/cb?state=S1#f\"", "next=\"/cb?state=<redacted>\""},
      {"X-Next", "cb#access_token=A1", "cb"},
      {"X-Back", "/login?ticket=T1&next=https://h/p", "/login?ticket=<redacted>&next=<redacted>"},
      {"X-Note", "(via https://u:pw@h/p)", "(via https://<redacted>@h/p)"},
      // Everything else as it is.
      {"Content-Type", "application/json; charset=utf-8", "application/json; charset=utf-8"},
      {"Tessaly-Business-Operation-ID", "op-1234", "op-1234"},
      {"Keep-Alive", "timeout=5", "timeout=5"},
      {"X-Status", "active", "active"},
      {"X-Tag", "#blue, a/b", "#blue, a/b"},
      {"Link", "<https://h/a>; rel=next", "<https://h/a>; rel=next"},
      {"X-Odd", "a:// b", "a:// b"},
      {"X-Odd", "://h/p?t=1", "://h/p?t=<redacted>"},
      {"Location", "", ""},
  };
  // Every row is checked, even after an earlier one fails, and the streamed name and value
  // identify the row that failed.
  for (const Case& c : cases)
    EXPECT_EQ(c.logged, loggedHeaderValue(c.name, c.value)) << c.name << ": " << c.value;
}

// Runs the shared testsupport cases through the header path as well, so a header writer and every
// other writer of named values must give the same text for the same name and value.
TEST(LoggedHeader, NamedValuesAreWrittenAsEveryWriterWritesThem) {
  // Each shared case supplies its own name, value and expected text. The test only asserts that
  // loggedHeaderValue agrees with them.
  for (const testsupport::LoggedValueCase& c : testsupport::loggedValueCases())
    EXPECT_EQ(c.logged, loggedHeaderValue(c.name, c.value)) << c.name << ": " << c.value;
}

// Ties the header check to io::secretNameWords, so a word added to that list is covered here
// without editing this test.
TEST(LoggedHeader, EveryCredentialNameHidesItsHeader) {
  // Each word is tried in three shapes: as listed, upper-cased inside "X-...-Id", and after
  // "Proxy-". For a word w these are w, "X-" + W + "-Id" and "Proxy-" + w, where W is w
  // upper-cased.
  for (const std::string& word : io::secretNameWords()) {
    std::string upper = word;
    // The cast to unsigned char keeps toupper defined for bytes above 127, where a plain char
    // could be negative.
    for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    // Each shape must hide the whole value as io::RedactedMarker, which shows that matching is by
    // word and ignores case.
    for (const std::string& name : {word, "X-" + upper + "-Id", "Proxy-" + word})
      EXPECT_EQ(io::RedactedMarker, loggedHeaderValue(name, "v1")) << name;
  }
}

}  // namespace
}  // namespace http
