#include "tqcore/base/io/RedactText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tqcore/base/io/SecretName.h"
#include "tqcore/base/plat/LogTextFilter.h"

namespace {

// The log rule gives want for text in its one pass, and a second pass
// over want changes nothing, as a replayed log record passes it again;
// what names the case.
void expectLogged(const std::string& text, const std::string& want, const std::string& what) {
  const std::string once = io::redactAddressesIn(text);
  EXPECT_EQ(want, once) << what;
  EXPECT_EQ(once, io::redactAddressesIn(once)) << what << ": a second pass changed it";
}

// The value rule gives want for value, and want passes it again unchanged.
void expectValue(const std::string& value, const std::string& want, const std::string& what) {
  const std::string once = io::redactAddressesInValue(value);
  EXPECT_EQ(want, once) << what;
  EXPECT_EQ(once, io::redactAddressesInValue(once)) << what;
}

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
      {"a.}:]Y;a,://:pw@h/p", "a.}:]Y;a,<redacted>@h/p"},
      {"(at https://[fe80::1]#f])", "(at https://[fe80::1]])"},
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
    expectLogged(c.text, c.logged, c.text);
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
    expectValue(c.value, c.logged, c.value);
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
      {"u:it's-pw@proxy:3128", "<redacted>@proxy:3128", "<redacted>@proxy:3128"},
      {"//u:it's@h/p", "//<redacted>@h/p", "//<redacted>@h/p"},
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
      // A query's item and a later item at a word's start each looked at
      // for an apostrophe's "@": neither look reads the other's places.
      {"?t='w@h z='b@c", "?<redacted> z='b@c", "<redacted> z='<redacted>@c"},
      // An apostrophe with no "@" after it stays, as does the word around it.
      {"Jane O'Neil's #00ff00", "Jane O'Neil's #00ff00", "Jane O'Neil's #00ff00"},
  };
  for (const Case& c : cases) {
    expectLogged(c.text, c.logged, c.text);
    expectValue(c.text, c.loggedValue, c.text);
  }
}

const std::string kUser = "inst-5d1e07", kPassword = "pw-8c2f44a1", kTicket = "tkt-3b9e07c1";
const char kControlBytes[] = {'\0', '\x01', '\v', '\f', '\x1b', '\x7f'};

// Whether text holds any six bytes in a row of the user, the password or
// the ticket.
bool holdsSecret(const std::string& text) {
  for (const std::string& secret : {kUser, kPassword, kTicket})
    for (size_t i = 0; i + 6 <= secret.size(); ++i)
      if (text.find(secret.substr(i, 6)) != std::string::npos) return true;
  return false;
}

std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

struct Placed {
  std::string where;
  std::string address;  // with the user, password and ticket
};

// The address with c before its "@", inside its password and inside its
// user.
std::vector<Placed> addressesWith(char c) {
  const std::string rest = "@mirror.example/p?ticket=" + kTicket;
  const std::string b(1, c);
  return {
      {"before the @", "https://" + kUser + ":" + kPassword + b + rest},
      {"in the password", "https://" + kUser + ":" + kPassword.substr(0, 5) + b + kPassword.substr(5) + rest},
      {"in the user", "https://" + kUser.substr(0, 4) + b + kUser.substr(4) + ":" + kPassword + rest},
  };
}

// Only a blank or a line end ends an address: any other byte stays inside
// it, hidden with its user part, for both text rules.
TEST(RedactText, AControlByteStaysInsideItsAddress) {
  for (char c : kControlBytes) {
    for (const Placed& p : addressesWith(c)) {
      const std::string text = "audit " + p.address + " done";
      const std::string what = printable(text) + " (" + p.where + ")";
      const std::string logged = "audit https://<redacted>@mirror.example/p?ticket=<redacted> done";
      expectLogged(text, logged, what);
      expectValue(text, logged, what);
    }
  }
}

// Output may break an address at a line end; each half then reaches the
// log as a line of its own, and neither shows what it holds.
TEST(RedactText, NeitherHalfOfAnAddressBrokenAtALineEndShowsASecret) {
  const std::string rest = "mirror.example/p?ticket=" + kTicket;
  struct Case {
    std::string first, second;  // the halves, around the line end
    const char* firstLogged;
    const char* secondLogged;
  } cases[] = {
      {"audit https://" + kUser + ":" + kPassword, "@" + rest + " done", "audit https://<redacted>",
       "@mirror.example/p?ticket=<redacted> done"},
      {"audit https://" + kUser + ":" + kPassword.substr(0, 5), kPassword.substr(5) + "@" + rest,
       "audit https://<redacted>", "<redacted>@mirror.example/p?ticket=<redacted>"},
      {"audit https://" + kUser.substr(0, 4), kUser.substr(4) + ":" + kPassword + "@" + rest,
       "audit https://inst", "<redacted>@mirror.example/p?ticket=<redacted>"},
      {"audit https://" + kUser + ":" + kPassword, "@[::1]:8443#access_token=" + kTicket,
       "audit https://<redacted>", "@[::1]:8443"},
      // A rest with a port and no path.
      {"proxy http://" + kUser + ":" + kPassword.substr(0, 5), kPassword.substr(5) + "@proxy.example:3128",
       "proxy http://<redacted>", "<redacted>@proxy.example:3128"},
  };
  for (const Case& c : cases) {
    for (const char* end : {"\n", "\r", "\r\n"}) {
      std::string whole = c.first + end + c.second;
      std::string logged = io::redactAddressesIn(whole);
      EXPECT_EQ(std::string(c.firstLogged) + end + c.secondLogged, logged) << printable(whole);
      EXPECT_EQ(logged, io::redactAddressesIn(logged)) << printable(whole);
      EXPECT_FALSE(holdsSecret(io::redactAddressesInValue(whole))) << printable(whole);
    }
    EXPECT_EQ(c.firstLogged, io::redactAddressesIn(c.first)) << c.first;
    EXPECT_EQ(c.secondLogged, io::redactAddressesIn(c.second)) << c.second;
  }
  // A word that begins with "@" and holds another: all before the last
  // "@" is its user part.
  EXPECT_EQ("x><redacted>@h/px?t=<redacted>", io::redactAddressesIn("x>@h/p@h/px?t=T"));
  EXPECT_EQ("x><redacted>@h/px?t=<redacted>", io::redactAddressesIn("x><redacted>@h/px?t=<redacted>"));
  // A word with an "@" and no path after its host is no address.
  EXPECT_EQ("mail me@mail.example, or @someone", io::redactAddressesIn("mail me@mail.example, or @someone"));
  EXPECT_EQ("see a/b@c, x @ y/z", io::redactAddressesIn("see a/b@c, x @ y/z"));
}

// A query's values are hidden wherever it stands: in an address, in an
// address's rest on a line of its own, in a request target. A "?", "&" or
// "#" begins one only with a "name=value" item after it.
TEST(RedactText, AQueryShowsNoValueWhereverItStands) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"Pkg: mirror.example/p?ticket=T1", "Pkg: mirror.example/p?ticket=<redacted>"},
      {"Pkg: ?ticket=T1", "Pkg: ?ticket=<redacted>"},
      {"GET /cb?ticket=T&state=S HTTP/1.1", "GET /cb?ticket=<redacted>&state=<redacted> HTTP/1.1"},
      {"redirect to /cb#access_token=A.", "redirect to /cb#<redacted>."},
      {"/cb?flag;x=1", "/cb?<redacted>;x=<redacted>"},
      // An "@" may end a user part anywhere in a query: all of it goes.
      {"GET /cb?next=https://u:pw@h/p&t=T", "GET /cb?<redacted>"},
      {"url='/cb?t=1' next", "url='/cb?t=<redacted>' next"},
      // After a path, a "?" or "#" hides what follows it, "=" or none.
      {"GET /cb?TOKEN-Kq2X HTTP/1.1", "GET /cb?<redacted> HTTP/1.1"},
      {"at mirror.example/cb#TOKEN-Kq2X.", "at mirror.example/cb#<redacted>."},
      {"/cb?t=&u== /cb?t=", "/cb?<redacted>&<redacted> /cb?<redacted>"},
      // An item's value is one where the query's redaction writes one: "?="
      // after the "=" of "a://h/p?" is a value, so the query begins at the
      // "&" in the same pass that would otherwise write "?=<redacted>".
      {"x&a://h/p?=?=", "<redacted>&a___h_p_=<redacted>"},
      // No query: prose, a name and value alone, items without a value,
      // marks with nothing after them or no path before them.
      {"Continue? yes (y/n)?", "Continue? yes (y/n)?"},
      {"Tom & Jerry, issue #12, #00ff00, x=1, a=b?c, ?=x, /cb? /cb#, q=?.",
       "Tom & Jerry, issue #12, #00ff00, x=1, a=b?c, ?=x, /cb? /cb#, q=?."},
  };
  for (const Case& c : cases) {
    expectLogged(c.text, c.logged, c.text);
  }
}

// A line end right after a query's "?", "&" or "#", or inside an item's
// name, leaves items at the next line's start: they lose their values.
TEST(RedactText, AnItemALineEndOpensHidesItsValue) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"https://h.example/p?\nticket=T-Kq2X&state=S-Bd3Y",
       "https://h.example/p?\nticket=<redacted>&state=<redacted>"},
      {"https://h.example/p?ticket=T-Kq2X&\nstate=S-Bd3Y", "https://h.example/p?ticket=<redacted>&\nstate=<redacted>"},
      {"https://h.example/cb#\naccess_token=A-Kq2X", "https://h.example/cb\naccess_token=<redacted>"},
      {"https://h.example/p?tic\nket=T-Kq2X&state=S-Bd3Y", "https://h.example/p?<redacted>\nket=<redacted>&state=<redacted>"},
      // As the relay logs a line: after a prefix of its own.
      {"Pkg: ticket=T-Kq2X&state=S-Bd3Y", "Pkg: ticket=<redacted>&state=<redacted>"},
      // A value's rest before another item, or before a fragment's item.
      {"8Rw2Zp&x=1", "<redacted>&x=<redacted>"},
      {"code=C-Kq2X#access_token=A", "code=<redacted>"},
      // A credential's name, whatever the words around it.
      {"run --password=hunter2 now", "run --password=<redacted> now"},
      {"'clientSecret=s3cr3t'", "'clientSecret=<redacted>'"},
      // What is no item's rest or names no credential stays.
      {"x=1 PATH=/usr/bin:/bin a/b&c=d", "x=1 PATH=/usr/bin:/bin a/b&c=<redacted>"},
      {"state= key=, (state=S)", "state= key=, (state=S)"},
      // A credential's value of punctuation is one where more of its run
      // follows it, as a second pass reads it.
      {"ticket=?;e=@", "<redacted>"},
      {"state=??;e=t", "state=<redacted>;e=<redacted>"},
      {"state=?; next", "state=?; next"},
  };
  for (const Case& c : cases) {
    expectLogged(c.text, c.logged, c.text);
  }
}

// Items keep their values hidden whatever the values hold: a word that
// begins with "name=" (or "=", its name broken off) and holds a later item
// is items from its start, and an "&" with an item after it in an
// address's path begins that address's query.
TEST(RedactText, ItemsHideTheirValuesWhateverTheValuesHold) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"ket=T/AbQ+Cd/EfR==&state=S", "ket=<redacted>&state=<redacted>"},
      {"code=C/x&state=S", "code=<redacted>&state=<redacted>"},
      {"t=12:30&next=2", "t=<redacted>&next=<redacted>"},
      {"=T/AbQ&state=S", "=<redacted>&state=<redacted>"},
      {"de=C/x#access_token=A", "de=<redacted>"},
      // An "@" may end a user part: the word goes whole.
      {"to=me@mail.example&x=1", "<redacted>"},
      // A raw address as a value, the items after it at a line's start or
      // in its own path.
      {"redirect_uri=http://127.0.0.1:5000/cb&state=S&nonce=N",
       "redirect_uri=<redacted>&state=<redacted>&nonce=<redacted>"},
      {"url=https://h/p?a=1&b=2", "url=<redacted>&b=<redacted>"},
      {"go http://127.0.0.1:5000/cb&state=S&nonce=N.", "go http://127.0.0.1:5000/cb&state=<redacted>&nonce=<redacted>."},
      {"http://h/cb&state=S#f", "http://h/cb&state=<redacted>"},
      {"rest pw@h/cb&state=S", "rest <redacted>@h/cb&state=<redacted>"},
      // An "&" in a user part is the user part's; one after a "?" is the
      // query's already.
      {"https://u&x=1:pw@h/p", "https://<redacted>@h/p"},
      {"https://h/p?a=1&b=2", "https://h/p?a=<redacted>&b=<redacted>"},
      // What holds no later item with a value stays.
      {"PATH=/usr/bin:/bin a/b&c me@mail.example x=1 Continue? yes",
       "PATH=/usr/bin:/bin a/b&c me@mail.example x=1 Continue? yes"},
      {"x=1&y http://h/a&b http://h/a&=b = a&b=", "x=1&y http://h/a&b http://h/a&=b = a&b="},
  };
  for (const Case& c : cases) {
    expectLogged(c.text, c.logged, c.text);
  }
}

// A line end anywhere in a sign-in address whose values hold an address's
// own characters ("/", "+", "=", ":", "@") or a raw address: a break in an
// item's name, with an item after it, shows no piece of any value. A whole
// value shows only where the break lies in the last item, or just after
// an "=" whose value holds "/", ":" or "@" (its rest then reads as a path
// or host, as "a/b&c=d" does).
TEST(RedactText, ALineEndInAnItemsNameShowsNoValueWhateverTheValuesHold) {
  struct Item {
    const char* name;
    std::string value;
    bool secret = true;
  };
  struct Address {
    std::string head;  // up to the first item's name
    std::vector<Item> items;
    std::vector<char> separators;  // before each item but the first
  } addresses[] = {
      {"https://inst:pw-Kq2Xv9Lm@mirror.example/dl/pkg?",
       {{"ticket", "T1/Hn+8Rw=="},
        {"state", "S2:Bd@3Yt7"},
        {"code", "C4=Qf6/Nv8"},
        {"nonce", "N5+Pz:Lk9W"},
        {"access_token", "F3-Mg5Ps1Wx"}},
       {'&', '&', '&', '#'}},
      {"https://login.example/authorize?",
       {{"client_id", "ploxa", false},
        {"redirect_uri", "http://127.0.0.1:5000/cb", false},
        {"state", "S2-Bd3Yt7Jc"},
        {"nonce", "N5-Pz4Lk9Wq"},
        {"scope", "openid", false}},
       {'&', '&', '&', '&'}},
  };
  const size_t piece = 4;
  for (const Address& a : addresses) {
    std::string address = a.head;
    std::vector<size_t> names, equals;
    for (size_t k = 0; k < a.items.size(); k++) {
      if (k > 0) address += a.separators[k - 1];
      names.push_back(address.size());
      address += std::string(a.items[k].name) + "=";
      equals.push_back(address.size() - 1);
      address += a.items[k].value;
    }
    const size_t last = a.items.size() - 1;
    for (size_t place = 0; place <= address.size(); place++) {
      const std::string whole = address.substr(0, place) + "\n" + address.substr(place);
      const std::string logged = io::redactAddressesIn(whole);
      expectLogged(whole, logged, printable(whole));
      for (size_t k = 0; k < a.items.size(); k++) {
        const std::string& value = a.items[k].value;
        if (!a.items[k].secret) continue;
        if (k < last && place > names[k] && place <= equals[k]) {
          for (size_t i = 0; i + piece <= value.size(); i++) {
            EXPECT_EQ(std::string::npos, logged.find(value.substr(i, piece)))
                << printable(whole) << " gives " << printable(logged);
          }
        }
        const bool lastItem = k == last && place > names[k];
        const bool afterEquals = place == equals[k] + 1 && value.find_first_of("/:@") != std::string::npos;
        if (!lastItem && !afterEquals) {
          EXPECT_EQ(std::string::npos, logged.find(value)) << printable(whole) << " gives " << printable(logged);
        }
      }
    }
  }
}

// Output may break an address at any place, and each line then passes the
// log rule on its own. No piece of the password or of a query's values
// shows, but where the break falls inside the last item, the fragment's:
// a break inside its value leaves the value's rest alone on the next line,
// and a break inside its name leaves an item whose name may be no
// credential's ("en=F3-...").
TEST(RedactText, ALineEndAnywhereInAnAddressShowsOnlyTheLastItemItBreaks) {
  const std::string password = "pw-Kq2Xv9Lm", ticket = "T1-Hn8Rw2Zp", state = "S2-Bd3Yt7Jc",
                    code = "C4-Qf6Nv8Rk", fragment = "F3-Mg5Ps1Wx";
  const std::string address = "https://inst:" + password + "@mirror.example/dl/pkg?ticket=" + ticket +
                              "&state=" + state + "&code=" + code + "#access_token=" + fragment;
  const size_t piece = 4;  // a piece of a secret: this many bytes of it in a row
  const size_t last = address.find("#access_token=") + 1, value = address.size() - fragment.size();
  auto shown = [&](const std::string& text) {
    std::string names;
    for (const std::string* secret : {&password, &ticket, &state, &code, &fragment})
      for (size_t i = 0; i + piece <= secret->size(); i++)
        if (text.find(secret->substr(i, piece)) != std::string::npos) {
          names += *secret + " ";
          break;
        }
    return names;
  };
  for (size_t place = 0; place <= address.size(); place++) {
    const std::string first = address.substr(0, place), second = address.substr(place);
    std::string expected;
    if (place >= value && address.size() - place >= piece)
      expected = fragment + " ";
    else if (place > last && place < value && !io::isSecretName(second.substr(0, second.find('='))))
      expected = fragment + " ";
    for (const char* lineEnd : {"\n", "\r", "\r\n"}) {
      const std::string whole = first + lineEnd + second;
      const std::string logged = io::redactAddressesIn(first) + lineEnd + io::redactAddressesIn(second);
      const std::string what = printable(whole);
      EXPECT_EQ(expected, shown(logged)) << what << " gives " << printable(logged);
      expectLogged(whole, logged, what);
    }
  }
}

// What the log rule hides though it is no secret, and what it cannot see.
TEST(RedactText, TheLogRuleReachesAsFarAsItsHeaderSays) {
  struct Case {
    const char* what;
    const char* text;
    const char* logged;
  } cases[] = {
      // An authority that reads as no host and port is hidden whole.
      {"a port past 65535", "get https://host:65536/p", "get https://<redacted>"},
      {"addresses joined by a comma", "https://a.example:443,https://b.example:443", "https://<redacted>"},
      // A word shaped as "user@host/path" reads as an address's rest.
      {"a git remote", "clone git@host:org/repo.git", "clone <redacted>@host:org/repo.git"},
      {"a scoped package", "add @scope/pkg@1.2.3", "add <redacted>@1.2.3"},
      // An address as a value in items at a word's start goes as a value.
      {"an address in items", "url=https://h/p?a=1&b=2", "url=<redacted>&b=<redacted>"},
      // Not seen.
      {"a line end inside the last item's value", "https://h/p?x=1&ticket=T1-Hn\n8Rw2Zp",
       "https://h/p?x=<redacted>&ticket=<redacted>\n8Rw2Zp"},
      {"a value's rest with a \"/\" before another item", "https://h/p?t=\nT1/Hn&s=S",
       "https://h/p?<redacted>\nT1/Hn&s=<redacted>"},
      {"a lone item whose name is no credential's", "https://h/p?ticket=T&\ncode=C4-Qf6N",
       "https://h/p?ticket=<redacted>&\ncode=C4-Qf6N"},
      {"a password of digits up to 65535 broken before its \"@\"", "https://inst:4711\n@mirror.example/p",
       "https://inst:4711\n@mirror.example/p"},
      {"an address without scheme, path or port", "proxy u:pw-Kq2Xv9@proxy.example",
       "proxy u:pw-Kq2Xv9@proxy.example"},
      {"a header map", "headers {Authorization: Bearer tok-Kq2Xv9, Cookie: sid=s-Bd3Yt7}",
       "headers {Authorization: Bearer tok-Kq2Xv9, Cookie: sid=<redacted>}"},
      {"a token on its own", "token tok-Kq2Xv9Lm", "token tok-Kq2Xv9Lm"},
  };
  for (const Case& c : cases) {
    expectLogged(c.text, c.logged, c.what);
  }
}

// A relayed line of 64 KiB whose short secrets make its redacted form
// longer (installer lines with a short password and ticket in every 80
// bytes: about 1.2 times as long) is written in the room reserved for it:
// a string that doubled to 128 KiB would be mapped or trimmed by glibc
// anew for every message.
TEST(RedactText, ALongLineWhoseRedactionIsLongerIsWrittenWithoutDoubling) {
  std::string line;
  while (line.size() < 64 * 1024) {
    std::string part = "copying payload from https://u:pw@mirror.example/p?ticket=t to /Library/Ploxa";
    part.resize(79, ' ');
    line += part + " ";
  }
  line.resize(64 * 1024);
  const std::string out = io::redactAddressesIn(line);
  ASSERT_GT(out.size(), line.size() + line.size() / 16);
  EXPECT_LT(out.capacity(), 2 * line.size()) << "redacted " << line.size() << " bytes into " << out.size();
}

// The log's cut and the text rules agree on where a word ends: with a
// control byte anywhere in an address, the cut shows the filter the whole
// address or none of it, whatever follows.
TEST(RedactText, TheCutShowsTheFilterAnAddressWholeWhateverBytesItHolds) {
  for (size_t limit : {size_t(255), size_t(256), size_t(4095)}) {
    for (size_t restLength : {size_t(64), limit + plat::FilterCutMargin + 1,
                              limit + plat::FilterCutMargin + 4097}) {
      for (char c : kControlBytes) {
        for (const Placed& p : addressesWith(c)) {
          // The address runs across the cut, and after it comes a rest
          // without a word end.
          std::string text = std::string(limit - 20, 'a') + " " + p.address + std::string(restLength, 'r');
          std::string kept = plat::filterAndCut(text.data(), text.size(), limit, &io::redactAddressesIn);
          EXPECT_FALSE(holdsSecret(kept))
              << "limit " << limit << ", rest " << restLength << ", " << printable(p.address) << " ("
              << p.where << "): " << printable(kept.substr(limit - 40));
          EXPECT_LE(kept.size(), limit);
        }
      }
    }
  }
}

}  // namespace
