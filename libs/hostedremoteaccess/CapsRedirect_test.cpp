#include "libs/hostedremoteaccess/CapsRedirect.h"

#include <gtest/gtest.h>

#include <string>

namespace hostedremoteaccess {
namespace {

TEST(CapsRedirect, TargetsAndRefusals) {
  // Only the service keys count as published. Both ";;"-separated auth entries are accepted, Auth2
  // with its explicit 8443. The "other" key's URL is refused below, so a value of any other key
  // does not admit credentials.
  BootstrapParameters published = {
      {"enterprise/auth-uris", "https://auth1.example;;https://Auth2.example:8443/a"},
      {"enterprise/presence-uris", "https://presence.example"},
      {"other", "https://elsewhere.example"}};
  struct Case {
    const char* location;
    bool credentials;
    // A null target marks a refused location, whose expected log line is then in refusal.
    const char* target;   // null: refused
    const char* refusal;  // expected refusal, when refused
  } cases[] = {
      // Without a scheme the location is appended as it is.
      {"/v2/x", false, "https://node.example/api/v2/x", nullptr},
      {"//x", false, "https://node.example/api//x", nullptr},
      {"https://other.example/y", false, "https://other.example/y", nullptr},
      {"HTTPS://other.example/y", false, "HTTPS://other.example/y", nullptr},
      {"http://node.example/api", false, nullptr, "Redirect not secure"},
      {"ftp://node.example/api", false, nullptr, "Redirect not secure"},
      {"https://node.example:99999/", false, nullptr, "Redirect error: "},
      {"https://[::1/", false, nullptr, "Redirect error: "},
      // Credentials stay with the request's origin and the published services.
      {"https://NODE.example:443/z", true, "https://NODE.example:443/z", nullptr},
      {"/z", true, "https://node.example/api/z", nullptr},
      {"https://auth2.example:8443/b", true, "https://auth2.example:8443/b", nullptr},
      {"https://presence.example/p", true, "https://presence.example/p", nullptr},
      {"https://auth2.example/b", true, nullptr, "Redirect would carry credentials to https://auth2.example/b"},
      {"https://node.example:444/z", true, nullptr, "Redirect would carry credentials to https://node.example:444/z"},
      {"https://elsewhere.example/", true, nullptr, "Redirect would carry credentials to https://elsewhere.example/"},
      {"http://node.example/api", true, nullptr, "Redirect not secure"},
      // The refusal is logged: it names the target without what it carries.
      {"https://evil.example/x?ticket=T0P&b=1#f", true, nullptr,
       "Redirect would carry credentials to https://evil.example/x?ticket=<redacted>&b=<redacted>"},
      {"https://u:pw@evil.example/x?t=1", true, nullptr,
       "Redirect would carry credentials to https://<redacted>@evil.example/x?t=<redacted>"},
      {"https://evil.example/x?next=u@host#f", true, nullptr,
       "Redirect would carry credentials to https://<redacted>"},
  };
  // Every case reuses the same request. Only the credentials flag changes, so a case's outcome
  // depends on the location and that flag alone.
  for (const Case& c : cases) {
    RedirectRequest request = {"https://node.example/api", "https://node.example/api/redeem",
                               c.credentials, &published};
    std::string target, refusal;
    bool followed = redirectTarget(c.location, request, target, refusal);
    EXPECT_EQ(c.target != nullptr, followed) << c.location;
    if (c.target) {
      EXPECT_EQ(c.target, target) << c.location;
    } else {
      // A refusal ending in ": " is followed by the parser's own words.
      std::string expected = c.refusal;
      // A refusal expected to end in ": " is compared on its prefix only, because the parser's
      // message that follows is not fixed. For example, port 99999 and the unclosed "[::1" both
      // give "Redirect error: " and then the parser's text.
      bool prefix = expected.compare(expected.size() - 2, 2, ": ") == 0;
      // Other refusals must match in full, which also checks that query values and user info are
      // replaced by "<redacted>" and the fragment dropped.
      EXPECT_EQ(expected, prefix ? refusal.substr(0, expected.size()) : refusal) << c.location;
    }
  }

  // Appending to a base without a path can move the host into the user part.
  RedirectRequest bare = {"https://node.example", "https://node.example/redeem", true, &published};
  std::string target, refusal;
  EXPECT_FALSE(redirectTarget("@evil.example/x", bare, target, refusal));
  EXPECT_EQ("Redirect would carry credentials to https://<redacted>@evil.example/x", refusal);
  bare.carriesCredentials = false;
  EXPECT_TRUE(redirectTarget("@evil.example/x", bare, target, refusal));
}

TEST(CapsRedirect, OriginsCompareSchemeHostAndPort) {
  EXPECT_EQ("https://node.example:443", urlOrigin("https://u:p@Node.Example/x?q"));
  EXPECT_EQ("https://[::1]:8443", urlOrigin("https://[::1]:8443/"));
  EXPECT_EQ("http://h:80", urlOrigin("http://h"));
  // Only http and https have origins. Another scheme or a URL without one throws.
  EXPECT_THROW(urlOrigin("ftp://h/"), plat::Exception);
  EXPECT_THROW(urlOrigin("h/x"), plat::Exception);
}

}  // namespace
}  // namespace hostedremoteaccess
