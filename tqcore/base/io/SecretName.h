// io::isSecretName: whether a name says that its value is a credential no
// log line, HAR file or request dump may show. It is the one list for every
// place that writes named values: header names (http::loggedHeaderValue),
// the members of dumped JSON and BED bodies (hosted::isSecretMember), the
// server settings the privileged helper writes and the options of the
// launch line (os::LaunchProcess):
//   io::isSecretName("X-Api-Key") and io::isSecretName("cloud/my-secret")
//     are true; io::isSecretName("Content-Type") is false
#pragma once

#include <string>
#include <vector>

namespace io {

// The words, in lower case, that make a name a secret's when the name holds
// one as a part, in any case: "ticket", "token", "secret", "pass", "pwd",
// "auth", "key", "session", "signature", "cookie", "credential" and
// "state" (a sign-in state). A part is matched wherever it stands, so that
// "apiKey", "X-Auth-Token", "Set-Cookie" and "passphrase" are covered, and
// so are harmless names such as "monkey" or "statement": when in doubt, a
// value is hidden. A place whose own fixed names hold a word but no secret
// keeps them readable itself (the helper's setting "Authentication").
const std::vector<std::string>& secretNameWords();

// True when name holds one of secretNameWords(); null and "" hold none.
bool isSecretName(const char* name);
inline bool isSecretName(const std::string& name) { return isSecretName(name.c_str()); }

}  // namespace io
