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
      {"ploxa://h/p?a;b=2&=3&c", "ploxa://h/p?a_b=<redacted>&=<redacted>&<redacted>"},
      {"ploxa://h/p?a b=1&&", "ploxa://h/p?a_b=<redacted>&&"},
      // The fragment goes, and a query inside it with it.
      {"ploxa://h/p#secret", "ploxa://h/p"},
      {"x://h/p?a=1#f?ticket=abc", "x://h/p?a=<redacted>"},
      {"x://h/p#f?ticket=abc", "x://h/p"},
      // A user name and password before the host; an "@" in the path stays.
      {"ploxa://user:pw@host/p?x=1", "ploxa://<redacted>@host/p?x=<redacted>"},
      {"x://user:pass@host", "x://<redacted>@host"},
      {"ploxa://a@b@host", "ploxa://<redacted>@host"},
      {"ploxa://host/a@b", "ploxa://host/a@b"},
      // A "?" ends the host: what follows is query.
      {"x://u?p:w@host/", "x://u?<redacted>"},
      // A line break cannot start a line of its own in the log.
      {"ploxa://host/p\nFake: line", "ploxa://host/p%0AFake: line"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.logged, io::redactUrl(c.url)) << c.url;
}

}  // namespace
