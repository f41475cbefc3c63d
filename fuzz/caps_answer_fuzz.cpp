// What the application services answer to a caps request: the same bytes
// as a "Retry-After" (and "Date") text, as the body of a ticket redemption
// and of an error answer, and as a redirect's "Location". No crash; the
// wait is -1 or more, a whole number of seconds gives whole seconds; a
// followed redirect leads to https, and one that carries credentials stays
// with the request's origin or a published one.
// fuzz-link: hostedremoteaccess
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "libs/hostedremoteaccess/CapsErrorBody.h"
#include "libs/hostedremoteaccess/CapsRedirect.h"
#include "libs/hostedremoteaccess/CapsRetry.h"
#include "libs/hostedremoteaccess/TicketRedeemer.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/JsonValue.h"

using namespace hostedremoteaccess;

namespace {

void header(const std::string& text) {
  const int64_t now = plat::makeTime(2026, 12, 13, 10, 0, 0);
  int64_t skew = clockSkew(text.c_str(), now);
  int ms = retryAfterMs(text.c_str(), skew, now);
  FUZZ_CHECK(ms >= -1);
  bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits && ms >= 0) FUZZ_CHECK(ms % 1000 == 0 || ms == 2147483647);
  if (skew == 0 && ms > 0 && !digits) FUZZ_CHECK(retryAfterMs(text.c_str(), 0, now + 1) <= ms);
}

void body(const std::string& text) {
  plat::MBuf<unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  try {
    plat::JsonPtr answer = parseTicketRedeemAnswer(bytes, "application/json");
    FUZZ_CHECK(answer->asObject() != nullptr);
  } catch (const plat::JsonException&) {
  }
  try {
    errorCodes(bytes, "application/json; charset=utf-8");
  } catch (const plat::JsonException&) {
  }
}

void location(const std::string& text) {
  static const BootstrapParameters published = {
      {"enterprise/auth-uris", "https://auth.example;https://[::1]:8443/a"}};
  for (bool credentials : {false, true}) {
    RedirectRequest request = {"https://node.example/api", "https://node.example/api/x", credentials,
                               &published};
    std::string target, refusal;
    if (!redirectTarget(text.c_str(), request, target, refusal)) {
      FUZZ_CHECK(!refusal.empty());
      continue;
    }
    std::string origin = urlOrigin(target.c_str());
    FUZZ_CHECK(origin.compare(0, 8, "https://") == 0);
    if (credentials)
      FUZZ_CHECK(origin == "https://node.example:443" || origin == "https://auth.example:443" ||
                 origin == "https://[::1]:8443");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  body(text);
  if (text.find('\0') != std::string::npos) return 0;
  header(text);
  location(text);
  return 0;
}
