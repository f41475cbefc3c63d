// The URI that comes back at the end of signing in, as the apply-token page
// checks it: no crash; an accepted URI is of the endpoint "install", carries
// the expected state (or none when no state was made) and both tickets.
// fuzz-link: tqSetup
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "libs/tqSetup/SignInUri.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/plat/Exception.h"

namespace {

void check(const std::string& text, const char* state) {
  std::map<std::string, std::string> params;
  try {
    params = tqSetup::checkSignInUri(text.c_str(), state);
  } catch (const plat::Exception&) {
    return;
  }
  FUZZ_CHECK(params.count("server") == 1 && params.count("viewer") == 1);
  auto found = params.find("state");
  if (state)
    FUZZ_CHECK(found != params.end() && found->second == state);
  else
    FUZZ_CHECK(found == params.end());
  io::EndpointUri uri;
  uri.parse(text.c_str());
  FUZZ_CHECK(strcmp(uri.endpoint.str(), "install") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;
  check(text, "AbCdEfGh-_0");
  check(text, nullptr);
  return 0;
}
