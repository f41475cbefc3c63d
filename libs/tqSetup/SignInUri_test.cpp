// The sign-in state token, the portal address and the check of the URI
// that comes back.
#include "libs/tqSetup/SignInUri.h"

#include <gtest/gtest.h>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {
namespace {

// What checkSignInUri says: "ok <server> <viewer>" or the exception's text.
std::string verdict(const char* uri, const char* state) {
  // io::EndpointInvalid is caught before plat::Exception, so an unreadable URI or query reads
  // "invalid" whatever its own message says.
  try {
    auto params = checkSignInUri(uri, state);
    // Both keys are there, because checkSignInUri throws "Missing param" without them; params is
    // this function's own map.
    return "ok " + params["server"] + " " + params["viewer"];
  } catch (const io::EndpointInvalid&) {
    return "invalid";
  } catch (const plat::Exception& e) {
    return e.str();
  }
}

TEST(SignInUri, ReturnedUrisAreCheckedAsTheTableSays) {
  // Shaped like a real token: 11 URL-safe characters. The cases compare against this value rather
  // than signingInState, so the table never depends on a random token.
  const char* const tok = "AbCdEfGh-_0";
  struct Case {
    const char* uri;
    const char* state;
    const char* verdict;
  };
  // The rules are checked in order (endpoint, then state, then server and viewer), so each case
  // reports the first rule it breaks. For example, the bare ".../install" with a null state passes
  // the state check and fails only on "Missing param". "%201" unescapes to a space, which gives
  // "ok s 1 v". A port or the form without "//" changes the endpoint and fails as "Bad URI
  // endpoint".
  const Case cases[] = {
      {"com.ploxa.ploxaconnectsetup://install?state=AbCdEfGh-_0&server=s%201&viewer=v", tok,
       "ok s 1 v"},
      {"com.ploxa.ploxaconnectsetup://install?viewer=v&server=s&state=AbCdEfGh-_0", tok, "ok s v"},
      {"com.ploxa.ploxaconnectsetup://other?state=AbCdEfGh-_0&server=s&viewer=v", tok,
       "Bad URI endpoint"},
      {"com.ploxa.ploxaconnectsetup://install:80?state=AbCdEfGh-_0&server=s&viewer=v", tok,
       "Bad URI endpoint"},
      {"com.ploxa.ploxaconnectsetup:install", tok, "Bad URI endpoint"},
      {"com.ploxa.ploxaconnectsetup://install?state=AbCdEfGh-_1&server=s&viewer=v", tok,
       "Bad signingInState"},
      {"com.ploxa.ploxaconnectsetup://install?server=s&viewer=v", tok, "Bad signingInState"},
      {"com.ploxa.ploxaconnectsetup://install?state=&server=s&viewer=v", tok, "Bad signingInState"},
      // No token made in this run: only a URI without a state passes.
      {"com.ploxa.ploxaconnectsetup://install?server=s&viewer=v", nullptr, "ok s v"},
      {"com.ploxa.ploxaconnectsetup://install?state=x&server=s&viewer=v", nullptr,
       "Bad signingInState"},
      {"com.ploxa.ploxaconnectsetup://install?state=AbCdEfGh-_0&server=s", tok, "Missing param"},
      {"com.ploxa.ploxaconnectsetup://install?state=AbCdEfGh-_0&viewer=v", tok, "Missing param"},
      {"com.ploxa.ploxaconnectsetup://install", nullptr, "Missing param"},
      {"com.ploxa.ploxaconnectsetup://install?=x", tok, "invalid"},
      {"com.ploxa.ploxaconnectsetup://install?server=%zz&viewer=v", nullptr, "invalid"},
      {"com.ploxa.ploxaconnectsetup://install?server=a&server=b&viewer=v", nullptr, "invalid"},
  };
  // SCOPED_TRACE labels any failure with its URI, since every case goes through the one EXPECT_EQ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(c.verdict, verdict(c.uri, c.state));
  }
}

TEST(SignInUri, AddressCarriesTheState) {
  EXPECT_EQ("https://p.example/auth/sign_up/software_trial?state=a-b_c",
            signInAddress("https://p.example", true, "a-b_c"));
  // The state is escaped as a query value: "+" becomes "%2B", while "-" and "_" in the first
  // address pass unchanged.
  EXPECT_EQ("https://p.example/auth/download_first?state=a%2Bb",
            signInAddress("https://p.example", false, "a+b"));
  EXPECT_THROW(signInAddress("", false, "x"), plat::Exception);
  // Empty and null portals are both refused before any address is built.
  EXPECT_THROW(signInAddress(nullptr, false, "x"), plat::Exception);
}

TEST(SignInUri, StateIsElevenUrlSafeCharactersMadeOnce) {
  // The token must not exist yet, and once made it lasts until exit. So this holds only if nothing
  // earlier in the test process has called signingInState.
  EXPECT_FALSE(haveSigningInState());
  std::string state = signingInState();
  EXPECT_TRUE(haveSigningInState());
  ASSERT_EQ(11u, state.size());
  for (char c : state) EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << state;
  EXPECT_EQ(state, signingInState());
  // Same address: the token is made once and the reference stays valid.
  EXPECT_EQ(&signingInState(), &signingInState());
}

}  // namespace
}  // namespace tqSetup
