/*
 * Checks how the client turns URIs into requests: the full URI and the Host header with the
 * scheme's default port filled in, Basic authorisation only from a user with a password, and the
 * refusal of other schemes and of fragments. It also checks that a disallowed scheme ends in the
 * assertion.
 */
#include "tqcore/base/http/native/NativeHttpClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"

namespace http {
namespace {

// The User-Agent of every request names the application.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

TEST(NativeHttpClient, TurnsUrisIntoRequests) {
  io::FdSelectManager manager;
  NativeHttpClient client;
  struct Case {
    const char* uri;
    const char* full;
    const char* host;
  } cases[] = {
      {"https://h/x", "https://h:443/x", "h:443"},
      {"http://h", "http://h:80/", "h:80"},
      {"http://h:8080/a?b=c", "http://h:8080/a?b=c", "h:8080"},
      {"HTTP://[::1]/p", "http://[::1]:80/p", "[::1]:80"},
  };
  // An uppercase scheme and an IPv6 host come out as "http" and a bracketed "[::1]:80". A missing
  // path becomes "/".
  for (const Case& c : cases) {
    std::unique_ptr<HttpRequest> r(client.createRequest("GET", c.uri));
    EXPECT_STREQ(r->getUri(), c.full) << c.uri;
    // The lowercase "host" finds the "Host" header set by the request's constructor, so header
    // names are looked up regardless of case.
    EXPECT_EQ(r->getRequestHeaders().at("host"), c.host) << c.uri;
    EXPECT_EQ(r->getRequestHeaders().count("Authorization"), 0u);
    EXPECT_EQ(r->getState(), HttpRequest::Created);
  }

  std::unique_ptr<HttpRequest> auth(client.createRequest("GET", "http://u:p@h/"));
  EXPECT_EQ(auth->getRequestHeaders().at("Authorization"), "Basic dTpw");
  std::unique_ptr<HttpRequest> userOnly(client.createRequest("GET", "http://u@h/"));
  EXPECT_EQ(userOnly->getRequestHeaders().count("Authorization"), 0u);
  // A null user removes the Authorization header that the call before it had set.
  userOnly->setCredentials("a", "b");
  userOnly->setCredentials(nullptr, nullptr);
  EXPECT_EQ(userOnly->getRequestHeaders().count("Authorization"), 0u);

  struct Bad {
    const char* uri;
    const char* error;
  } bad[] = {
      {"ftp://h/x", "unsupported scheme"},
      {"h/x", "unsupported scheme"},
      {"http://h/x#frag", "should not send request with fragment"},
  };
  for (const Bad& b : bad) {
    try {
      // createRequest must throw here. A request it does return is deleted and the case fails.
      delete client.createRequest("GET", b.uri);
      ADD_FAILURE() << b.uri;
    } catch (plat::Exception& e) {
      EXPECT_STREQ(e.str(), b.error) << b.uri;
    }
  }
}

TEST(NativeHttpClient, AllowedSchemesAreExactItems) {
  io::FdSelectManager manager;
  NativeHttpClient client;
  client.setAllowedSchemes("https, http");
  delete client.createRequest("GET", "https://h/");
  // The item " http" does not match, so http is disallowed and the assertion "allowed" ends the
  // process.
  EXPECT_DEATH(client.createRequest("GET", "http://h/"), "allowed");
  // The plain client allows http alone.
  std::unique_ptr<NativeHttpClient> plain(createPlainHttpClient());
  delete plain->createRequest("GET", "http://h/");
  EXPECT_DEATH(plain->createRequest("GET", "https://h/"), "allowed");
}

}  // namespace
}  // namespace http
