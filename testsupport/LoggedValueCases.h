// Names and values as every place that writes a named value must write
// them (io::loggedValue): a header (http::loggedHeaderValue), a member of
// the hosted request dump's bodies, a setting on the privileged helper's
// log line and an option on the launch line. Each of those writers' tests
// runs this one table, so that the four cannot drift apart.
#pragma once

#include <vector>

namespace testsupport {

struct LoggedValueCase {
  const char* name;
  const char* value;
  const char* logged;
};

inline const std::vector<LoggedValueCase>& loggedValueCases() {
  static const std::vector<LoggedValueCase> cases = {
      // A credential's name hides its value whole.
      {"Authorization", "Bearer tok-1", "<redacted>"},
      {"Proxy-Authorization", "Basic dTpw", "<redacted>"},
      {"X-Api-Key", "k-1", "<redacted>"},
      {"sessionid", "s-1", "<redacted>"},
      {"code_verifier", "v-1", "<redacted>"},
      {"Password", "u:pw@host", "<redacted>"},
      // Any other value keeps its words and loses what its addresses carry,
      // with or without a scheme.
      {"WWW-Authenticate", "Bearer realm=\"api\", error=\"invalid_token\"",
       "Bearer realm=\"api\", error=\"invalid_token\""},
      {"Proxy", "u:pw@proxy:3128", "<redacted>@proxy:3128"},
      {"Next", "https://usr:it's-pw@h.example/p.pkg?ticket=T",
       "https://<redacted>@h.example/p.pkg?ticket=<redacted>"},
      {"Back", "see /cb?state=S1 now", "see /cb?state=<redacted> now"},
      {"Color", "#00ff00", "#00ff00"},
      {"Keyboard", "de", "de"},
      {"Author", "Jane O'Neil", "Jane O'Neil"},
      {"Passive", "1", "1"},
  };
  return cases;
}

}  // namespace testsupport
