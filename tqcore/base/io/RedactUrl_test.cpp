#include "tqcore/base/io/RedactUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(RedactUrl, KeepsWhereTheUrlLeadsAndHidesWhatItCarries) {
  struct Case {
    const char* url;
    const char* logged;
  } cases[] = {
      {"ploxa://signin/done?state=abc&ticket=T0P",
       "ploxa://signin/done?state=<redacted>&ticket=<redacted>"},
      {"ploxa://host/path", "ploxa://host/path"},
      {"", ""},
      {"x://h/p?ticket=abc&b=1#f", "x://h/p?ticket=<redacted>&b=<redacted>"},
      {"ploxa://h/p?", "ploxa://h/p?"},
      {"ploxa://h/p?t=a=b", "ploxa://h/p?t=<redacted>"},
      // An item without "=" may be a value alone.
      {"ploxa://h/p?T0P#frag", "ploxa://h/p?<redacted>"},
      {"ploxa://h/p?a;b=2&=3&c", "ploxa://h/p?<redacted>;b=<redacted>&=<redacted>&<redacted>"},
      {"ploxa://h/p?a b=1&&", "ploxa://h/p?a_b=<redacted>&&"},
      // Items are separated by ";" as well as "&", each kept as it was.
      {"x://h/p?TOKENVALUE;x=1", "x://h/p?<redacted>;x=<redacted>"},
      {"x://h/p?a=1;b=2&c=3;;", "x://h/p?a=<redacted>;b=<redacted>&c=<redacted>;;"},
      // A value alone ending in base64 padding reads as a name with an
      // empty or "=" value, as does "name=": the whole item is hidden.
      {"https://host/cb?dGlja2V0LXNlY3JldA==", "https://host/cb?<redacted>"},
      {"https://host/cb?dGlja2V0LXNlY3JldGE=&x=1", "https://host/cb?<redacted>&x=<redacted>"},
      {"x://h/p?t=;u===", "x://h/p?<redacted>;<redacted>"},
      {"x://h/p?==", "x://h/p?<redacted>"},
      {"x://h/p?t=a=", "x://h/p?t=<redacted>"},
      // A raw separator inside a value starts an item: what the grammar
      // then reads as a name shows.
      {"x://h/p?t=ab;cd=ef", "x://h/p?t=<redacted>;cd=<redacted>"},
      // The fragment goes, and a query inside it with it.
      {"ploxa://h/p#secret", "ploxa://h/p"},
      {"x://h/p?a=1#f?ticket=abc", "x://h/p?a=<redacted>"},
      {"x://h/p#f?ticket=abc", "x://h/p"},
      // A user name and password before the host, up to the last "@": a
      // password may hold "/", "?", "#", "@" or "&", so an "@" in the path
      // hides the path before it too.
      {"ploxa://user:pw@host/p?x=1", "ploxa://<redacted>@host/p?x=<redacted>"},
      {"x://user:pass@host", "x://<redacted>@host"},
      {"ploxa://a@b@host", "ploxa://<redacted>@host"},
      {"ploxa://host/a@b", "ploxa://<redacted>@b"},
      {"https://user:pa/ss@host/p", "https://<redacted>@host/p"},
      {"https://user:pa&ss@host/p?x=1", "https://<redacted>@host/p?x=<redacted>"},
      {"https://user:p\nw@host/", "https://<redacted>@host/"},
      // An "@" past a "?" or "#" may end a password or sit in a value or
      // fragment: nothing after the scheme is shown.
      {"https://user:pa#ss@host/p", "https://<redacted>"},
      {"https://user:pa?ss@host/p", "https://<redacted>"},
      {"x://u?p:w@host/", "x://<redacted>"},
      {"https://host/p?login=me@mail.example&x=1", "https://<redacted>"},
      {"https://host/p#to=me@mail.example", "https://<redacted>"},
      // Scheme-relative, and without "//": the user part starts where the
      // address does.
      {"//user:pass@host/p?t=1", "//<redacted>@host/p?t=<redacted>"},
      {"//host/p?t=1", "//host/p?t=<redacted>"},
      {"user:pass@host/p", "<redacted>@host/p"},
      {"https:/user:pass@host/p", "<redacted>@host/p"},
      {"1x://user:pass@host/p", "<redacted>@host/p"},
      // A user name that looks like a scheme before a password that begins
      // with "//" reads as a scheme.
      {"user://pw@host/p", "user://<redacted>@host/p"},
      // A line break cannot start a line of its own in the log.
      {"ploxa://host/p\nFake: line", "ploxa://host/p%0AFake: line"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.logged, io::redactUrl(c.url)) << c.url;
    // Text already redacted passes through unchanged.
    EXPECT_EQ(c.logged, io::redactUrl(c.logged)) << c.url;
  }
}

// An authority without a user part is a host with an optional port; any
// other is the user part of an address broken before its "@", and nothing
// after the scheme shows.
TEST(RedactUrl, AnAuthorityThatIsNoHostAndPortIsHidden) {
  struct Case {
    const char* url;
    const char* logged;
  } cases[] = {
      {"https://h:443/p?t=1", "https://h:443/p?t=<redacted>"},
      {"https://h:/p", "https://h:/p"},
      {"https://h:65535", "https://h:65535"},
      {"https://[::1]:8080/p", "https://[::1]:8080/p"},
      {"https://[fe80::1%25en0]/p", "https://[fe80::1%25en0]/p"},
      {"//h:80/p", "//h:80/p"},
      {"https://inst:pw-8c2f44a1", "https://<redacted>"},
      {"https://inst:pw/rest?of=it#f", "https://<redacted>"},
      {"https://inst:65536", "https://<redacted>"},
      {"https://inst:004430/p", "https://<redacted>"},
      {"https://inst:pw:443/p", "https://<redacted>"},
      {"https://inst:12\x01", "https://<redacted>"},
      {"https://[::1]x:1/p", "https://<redacted>"},
      {"https://[i]x/p", "https://[i]x/p"},
      // After a "://" whose scheme is none by its characters too.
      {"\f://inst:pw", "%0C://<redacted>"},
      {"https://[::1/p", "https://[::1/p"},
      {"//inst:pw", "//<redacted>"},
      // Without "//" there is no authority to read.
      {"inst:pw/p?t=1", "inst:pw/p?t=<redacted>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.logged, io::redactUrl(c.url)) << c.url;
    EXPECT_EQ(c.logged, io::redactUrl(c.logged)) << c.url;
  }
}

}  // namespace
