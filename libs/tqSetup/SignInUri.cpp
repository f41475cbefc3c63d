/*
 * Makes one sign-in state token per process, builds the portal address that carries it, and checks
 * the URI that comes back against it. signingInState creates the token lazily under stateMutex and
 * never frees it, so the reference it returns stays valid until exit. The token must exist before
 * signInAddress puts it in the address, and it must stay unchanged until checkSignInUri compares
 * the returned "state" with it.
 */
#include "libs/tqSetup/SignInUri.h"

#include <cstring>
#include <mutex>

#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/http/UriBuilder.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {

namespace {
std::mutex stateMutex;
// Null until the first signingInState call; haveSigningInState reads only this pointer, under the
// same mutex.
std::string* state = nullptr;
}  // namespace

const std::string& signingInState() {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (!state) {
    unsigned char bytes[8];
    {
      crypto::RandomStream random;
      random.readBytes(bytes, sizeof(bytes));
    }
    plat::String text = plat::base64Encode(bytes, int(sizeof(bytes)), true);
    // Kept until exit: a URI made for an earlier signing-in page still counts.
    state = new std::string(text.str());
  }
  return *state;
}

bool haveSigningInState() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state != nullptr;
}

std::map<std::string, std::string> checkSignInUri(const char* uri, const char* expectedState) {
  io::EndpointUri parsed;
  parsed.parse(uri);
  if (!parsed.endpoint.str() || strcmp(parsed.endpoint.str(), "install") != 0)
    throw plat::Exception("Bad URI endpoint");
  std::map<std::string, std::string> params;
  for (const auto& item : io::parseUriQuery(parsed.query.str(), false))
    params[item.first] = item.second.str() ? item.second.str() : "";
  auto found = params.find("state");
  // A missing "state" passes only when no token is expected (null). A present one must equal the
  // token exactly, so "state=" with an empty value fails against any token.
  bool stateOk = found == params.end() ? expectedState == nullptr
                                       : expectedState && found->second == expectedState;
  if (!stateOk) throw plat::Exception("Bad signingInState");
  if (!params.count("server") || !params.count("viewer")) throw plat::Exception("Missing param");
  return params;
}

std::string signInAddress(const char* portal, bool trial, const char* stateValue) {
  if (!portal || !portal[0]) throw plat::Exception("No sign-in portal configured");
  http::UriBuilder builder;
  builder.appendf(trial ? "%s/auth/sign_up/software_trial" : "%s/auth/download_first", portal);
  builder.addParam("state", stateValue);
  return builder.str();
}

}  // namespace tqSetup
