#include "tqcore/base/io/RedactText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RedactText, EveryAddressInTheTextIsRedactedAndTheRestKept) {
  struct Case {
    std::string text;
    const char* logged;
  } cases[] = {
      {"", ""},
      {"no address here: a@b, c=d?e", "no address here: a@b, c=d?e"},
      {"https://u:pw@h/p?ticket=T#f", "https://<redacted>@h/p?ticket=<redacted>"},
      {"Downloading x.pkg from https://h/d/x.pkg?sig=S1 (try 2)",
       "Downloading x.pkg from https://h/d/x.pkg?sig=<redacted> (try 2)"},
      {"two: ploxa://signin/done?state=S&code=C and x+y.z://a:b@c/d",
       "two: ploxa://signin/done?state=<redacted>&code=<redacted> and x+y.z://<redacted>@c/d"},
      // Quotes, angle brackets, blanks and line ends end an address.
      {"url='https://h/p?t=1' <https://h/q?u=2>\"https://h/?v=3\"",
       "url='https://h/p?t=<redacted>' <https://h/q?u=<redacted>>\"https://h/?v=<redacted>\""},
      {"https://h/p?t=1\nnext line", "https://h/p?t=<redacted>\nnext line"},
      {"https://h/p?t=1\rnext\tline", "https://h/p?t=<redacted>\rnext\tline"},
      // Other control characters do not: hidden with their part, or
      // written as "%XX".
      {std::string("https://u:pw\0@h/p?t=1", 21), "https://<redacted>@h/p?t=<redacted>"},
      {"https://h/a\x1b" "b?t=1\x7f", "https://h/a%1Bb?t=<redacted>"},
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

TEST(RedactText, EveryAddressInAValueIsRedactedWhateverItsShape) {
  struct Case {
    const char* value;
    const char* logged;
  } cases[] = {
      {"", ""},
      {"application/json; charset=utf-8", "application/json; charset=utf-8"},
      // Absolute, wherever it stands; text before its scheme stays.
      {"https://u:pw@h/p?ticket=T; rel=next", "https://<redacted>@h/p?ticket=<redacted>; rel=next"},
      {"url=https://h/p?t=1", "url=https://h/p?t=<redacted>"},
      {"from https://h/a to https://u:pw@h/b?t=T.", "from https://h/a to https://<redacted>@h/b?t=<redacted>."},
      // An address in another one's query goes with it.
      {"/login?ticket=T&next=https://h/p", "/login?ticket=<redacted>&next=<redacted>"},
      // Without a scheme: scheme-relative, a user part, a query, a fragment
      // that follows a path or holds "=".
      {"//u:pw@h/p?ticket=T", "//<redacted>@h/p?ticket=<redacted>"},
      {"u:pw@proxy:3128", "<redacted>@proxy:3128"},
      {"go to cb?code=C now", "go to cb?code=<redacted> now"},
      {"/cb#access_token=A", "/cb"},
      {"cb#state=S", "cb"},
      // Quotes and angle brackets end a word; "<redacted>" does not.
      {"<https://h/a?t=1>, </b?s=2>; rel=\"u:pw@h\"", "<https://h/a?t=<redacted>>, </b?s=<redacted>>; rel=\"<redacted>@h\""},
      {"https://<redacted>@h/p?t=<redacted>", "https://<redacted>@h/p?t=<redacted>"},
      // Words that are no address stay.
      {"#00ff00 #blue a/b x=1 //h/p https://h/p", "#00ff00 #blue a/b x=1 //h/p https://h/p"},
  };
  for (const Case& c : cases) {
    std::string once = io::redactAddressesInValue(c.value);
    EXPECT_EQ(c.logged, once) << c.value;
    EXPECT_EQ(once, io::redactAddressesInValue(once)) << c.value;
  }
}

// A user part may hold an apostrophe (RFC 3986 allows it there unencoded):
// it belongs to the address when an "@" follows it before the address
// would end; otherwise it is a quote and ends the address.
TEST(RedactText, AnApostropheInAUserPartIsHiddenWithIt) {
  struct Case {
    const char* text;
    const char* logged;       // by redactAddressesIn
    const char* loggedValue;  // by redactAddressesInValue
  } cases[] = {
      {"fetching https://usr:it's-pw@h.example/p.pkg?ticket=T failed",
       "fetching https://<redacted>@h.example/p.pkg?ticket=<redacted> failed",
       "fetching https://<redacted>@h.example/p.pkg?ticket=<redacted> failed"},
      {"https://o'brien:a'b'c@h/p", "https://<redacted>@h/p", "https://<redacted>@h/p"},
      // The other characters a user part may hold.
      {"https://u:!$&'()*+,;=@h/", "https://<redacted>@h/", "https://<redacted>@h/"},
      // Before a raw "/" of the password too, as without the apostrophe.
      {"https://u:it's/pw@h/p", "https://<redacted>@h/p", "https://<redacted>@h/p"},
      {"u:it's-pw@proxy:3128", "u:it's-pw@proxy:3128", "<redacted>@proxy:3128"},
      {"//u:it's@h/p", "//u:it's@h/p", "//<redacted>@h/p"},
      // Quotes around an address still end it.
      {"url='https://u:pw@h/p' next", "url='https://<redacted>@h/p' next",
       "url='https://<redacted>@h/p' next"},
      {"url='https://u:it's-pw@h/p' next", "url='https://<redacted>@h/p' next",
       "url='https://<redacted>@h/p' next"},
      {"\"https://h/p?t=T\"", "\"https://h/p?t=<redacted>\"", "\"https://h/p?t=<redacted>\""},
      {"'https://h/p?t=T', 'u:pw@x'", "'https://h/p?t=<redacted>', 'u:pw@x'",
       "'https://h/p?t=<redacted>', '<redacted>@x'"},
      // In a value, an apostrophe after "name=" opens a quoted value; after
      // anything else it may be the password's ("pw='x").
      {"user='u:pw@h' o'clock", "user='u:pw@h' o'clock", "user='<redacted>@h' o'clock"},
      {"u:pw='x@h", "u:pw='x@h", "<redacted>@h"},
      // An "@" past a later "://" is that address's: the apostrophe before
      // it is a quote, whether or not the "@" survives the redaction.
      {"//x\x01'a://p@y?q@z", "//x\x01'a://<redacted>", "//x%01'a://<redacted>"},
      {"//x'a://u:p@h?", "//x'a://<redacted>@h?", "//x'a://<redacted>@h?"},
      // An apostrophe with no "@" after it stays, as does the word around it.
      {"Jane O'Neil's #00ff00", "Jane O'Neil's #00ff00", "Jane O'Neil's #00ff00"},
  };
  for (const Case& c : cases) {
    std::string once = io::redactAddressesIn(c.text);
    EXPECT_EQ(c.logged, once) << c.text;
    EXPECT_EQ(once, io::redactAddressesIn(once)) << c.text;
    once = io::redactAddressesInValue(c.text);
    EXPECT_EQ(c.loggedValue, once) << c.text;
    EXPECT_EQ(once, io::redactAddressesInValue(once)) << c.text;
  }
}

}  // namespace
