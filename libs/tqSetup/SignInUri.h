// The sign-in state token and the check of the URI that the hosted portal's
// final redirect sends back through the application's own scheme.
//
// The token is made once per process (8 random bytes, URL-safe Base64
// without padding: 11 characters) and goes into the portal address as
// "state"; the URI that comes back must carry the same value, so that only
// a sign-in this run started is applied.
#pragma once

#include <map>
#include <string>

namespace tqSetup {

// The state token, made on first use and kept until exit.
const std::string& signingInState();
// True once signingInState has made the token.
bool haveSigningInState();

// Checks uri and returns its query parameters (unescaped, by name). state is
// the token the URI must carry in "state", or null when none was made (then
// "state" may be missing). Throws plat::Exception "Bad URI endpoint" when the
// endpoint is not "install", "Bad signingInState" for a wrong or missing
// state, "Missing param" without "server" or "viewer", and
// io::EndpointInvalid for a URI or query that cannot be read.
std::map<std::string, std::string> checkSignInUri(const char* uri, const char* state);

// The sign-in address: "<portal>/auth/sign_up/software_trial" for a trial,
// else "<portal>/auth/download_first", with the query parameter "state".
// An empty portal throws plat::Exception "No sign-in portal configured".
std::string signInAddress(const char* portal, bool trial, const char* state);

}  // namespace tqSetup
