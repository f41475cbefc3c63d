#include "tqcore/uilibs/ui/RedactUrl.h"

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
      {"ploxa://h/p?flag#frag", "ploxa://h/p?flag=<redacted>"},
      {"ploxa://h/p#secret", "ploxa://h/p"},
      {"ploxa://h/p?a b=1&&", "ploxa://h/p?a_b=<redacted>&=<redacted>&=<redacted>"},
      // A user name and password before the host; an "@" in the path stays.
      {"ploxa://user:pw@host/p?x=1", "ploxa://<redacted>@host/p?x=<redacted>"},
      {"ploxa://a@b@host", "ploxa://<redacted>@host"},
      {"ploxa://host/a@b", "ploxa://host/a@b"},
      // A line break cannot start a line of its own in the log.
      {"ploxa://host/p\nFake: line", "ploxa://host/p%0AFake: line"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::redactUrl(c.url), c.logged) << c.url;
}

}  // namespace
