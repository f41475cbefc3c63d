// io::isSecretName: whether a name says that its value is a credential no
// log line, HAR file or request dump may show. It is the one list for every
// place that writes named values (io::loggedValue, LoggedValue.h): header
// names (http::loggedHeaderValue), the members of dumped JSON and BED
// bodies (hosted::isSecretMember), the server settings the privileged
// helper writes and the options of the launch line (os::LaunchProcess):
//   io::isSecretName("X-Api-Key") and io::isSecretName("cloud/my-secret")
//     are true; io::isSecretName("Content-Type") and
//     io::isSecretName("keyboard") are false
#pragma once

#include <string>
#include <vector>

namespace io {

// The words, in lower case, that make a name a secret's when one of the
// name's words is one of them: "ticket", "token", "secret", "pass",
// "password", "pwd", "auth", "authorization", "key", "session", "sid",
// "signature", "cookie", "credential", "state" (a sign-in state), "jwt",
// "otp", "nonce", "csrf", "verifier" (a PKCE code verifier) and the like.
// "authenticate" and "authentication" are none: a "WWW-Authenticate"
// challenge names its scheme, realm and error, which the log shows.
const std::vector<std::string>& secretNameWords();

// True when a word of name is a word of secretNameWords(), in any case.
// The name is split into words at every character other than an ASCII
// letter ("_", "-", ".", "/", blanks, digits, ...) and where its case
// changes: before an upper-case letter that follows a lower-case one, and
// before the last of a run of upper-case letters followed by a lower-case
// one ("XSRFToken" is "XSRF" and "Token"). A word also counts in its plural
// ("cookies", "credentials") and joined to the words before it without a
// break ("apikey", "accesstoken", "clientsecret", "sessionid"): a list
// word, or "id" after one, preceded by list words or by one of "api",
// "access", "refresh", "id", "private", "client", "bearer", "oauth",
// "app", "signing", "master", "user", "admin", "proxy". A word that merely holds one stays readable
// ("keyboard", "passive", "statement", "author"); null and "" hold none.
bool isSecretName(const char* name);
inline bool isSecretName(const std::string& name) { return isSecretName(name.c_str()); }

}  // namespace io
