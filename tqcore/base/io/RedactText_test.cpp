#include "tqcore/base/io/RedactText.h"

#include <gtest/gtest.h>

namespace {

TEST(RedactText, EveryAddressInTheTextIsRedactedAndTheRestKept) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"", ""},
      {"no address here: a@b, c=d?e", "no address here: a@b, c=d?e"},
      {"https://u:pw@h/p?ticket=T#f", "https://<redacted>@h/p?ticket=<redacted>"},
      {"Downloading x.pkg from https://h/d/x.pkg?sig=S1 (try 2)",
       "Downloading x.pkg from https://h/d/x.pkg?sig=<redacted> (try 2)"},
      {"two: ploxa://signin/done?state=S&code=C and x+y.z://a:b@c/d",
       "two: ploxa://signin/done?state=<redacted>&code=<redacted> and x+y.z://<redacted>@c/d"},
      // Quotes, angle brackets and control characters end an address.
      {"url='https://h/p?t=1' <https://h/q?u=2>\"https://h/?v=3\"",
       "url='https://h/p?t=<redacted>' <https://h/q?u=<redacted>>\"https://h/?v=<redacted>\""},
      {"https://h/p?t=1\nnext line", "https://h/p?t=<redacted>\nnext line"},
      // A run with no scheme before "://" is hidden as redactUrl hides it.
      {"see ://u:pw@h/", "see <redacted>@h/"},
      // An address inside another one's query goes with it.
      {"https://h/r?next=https://u:pw@x/", "https://<redacted>"},
      {"https://h/r?next=https://x/", "https://h/r?next=<redacted>"},
      {"end https://", "end https://"},
      // Punctuation at an address's end belongs to the text around it.
      {"(see https://h/p?t=1), or https://u:pw@h/.",
       "(see https://h/p?t=<redacted>), or https://<redacted>@h/."},
      {"set X to https://h/?s=<redacted>, priority 10",
       "set X to https://h/?s=<redacted>, priority 10"},
  };
  for (const Case& c : cases) {
    std::string once = io::redactAddressesIn(c.text);
    EXPECT_EQ(c.logged, once) << c.text;
    // What it wrote passes it again unchanged (a replayed log record does).
    EXPECT_EQ(once, io::redactAddressesIn(once)) << c.text;
  }
}

}  // namespace
