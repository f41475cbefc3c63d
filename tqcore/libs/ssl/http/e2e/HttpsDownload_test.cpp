// HTTPS through the native HTTP client with the custom TLS factory that
// trusts the test root. Downloads come from the file server of the CTest
// fixture "https_server" (state directory in TQ_HTTPS_SERVER_DIR); refused
// servers are started by the test itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "testsupport/HttpsFileServer.h"
#include "testsupport/LoopTest.h"
#include "testsupport/Loopback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "testsupport/TlsTestServer.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/libs/ssl/SslIo.h"
#include "tqcore/libs/ssl/http/SslFactories.h"

namespace ssl {
namespace {

using Callback = testsupport::RequestOutcome;
using testsupport::openDescriptors;
using testsupport::readFile;

// The User-Agent names the application.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

// Fixture for one test. It builds an event manager, a TLS factory that trusts the test root, and
// one client that each get() call in the test shares.
class HttpsTest : public ::testing::Test {
protected:
  HttpsTest() {
    factory = new CustomSslFactory();
    // Only the test PKI root is added as a trusted anchor, so every server certificate must chain
    // to it through the files each case names.
    factory->addTrustedPem(readFile(testsupport::testPkiFile("root.crt")).c_str(), -1, true);
    client.reset(new http::NativeHttpClient(factory));
  }
  ~HttpsTest() override {
    // Clears the profile that RefusedServersFailTheRequest sets with setParam(..., 10), so the
    // next test starts without it. The client is released after that.
    SslIo::tlsProfile().unset(10, false);
    client.reset();
  }

  // Processes events on this fixture's manager until done returns true or the given seconds pass.
  // It returns whether done became true.
  bool runUntil(const std::function<bool()>& done, int seconds = 60) {
    return testsupport::runUntil(manager, done, seconds);
  }

  // Runs one GET to its end; the request is deleted afterwards.
  Callback get(const std::string& uri, std::string* body = nullptr) {
    Callback cb;
    std::unique_ptr<http::HttpRequest> request(client->createRequest("GET", uri.c_str()));
    // The cap is 8 << 20 = 8388608 bytes, which is above the 5242880-byte file the download test
    // expects.
    request->setMaxBodySize(8 << 20);
    request->start(&cb);
    // Waits until either callback count moves. If the wait times out, the failure names the URI,
    // and the returned outcome then shows neither done nor failed.
    EXPECT_TRUE(runUntil([&] { return cb.done + cb.failed > 0; })) << uri;
    // A few more rounds of events run after the outcome and before the request is deleted on
    // return.
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
    // The body is copied only on success. A failed request leaves *body untouched.
    if (body && cb.done) {
      http::SharedBody b = request->getResponseBody();
      body->assign(reinterpret_cast<const char*>(b->data()), size_t(b->length()));
    }
    return cb;
  }

  io::FdSelectManager manager;
  CustomSslFactory* factory;
  std::unique_ptr<http::NativeHttpClient> client;
};

// The same file is fetched by address and by host name, so both forms of endpoint must pass
// certificate checks. 5242880 is 5 × 1048576 bytes, and the digest comes from the fixture's state
// directory.
TEST_F(HttpsTest, FiveMebibytesArriveWholeByAddressAndByName) {
  int port = testsupport::httpsFileServerPort();
  ASSERT_NE(0, port);
  std::string expected = testsupport::httpsFileServerSha256("random5m.bin");
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    std::string body;
    Callback cb = get("https://" + std::string(host) + ":" + std::to_string(port) +
                          "/files/random5m.bin", &body);
    EXPECT_EQ(1, cb.done) << cb.error;
    EXPECT_EQ(0, cb.failed);
    EXPECT_EQ(5242880u, body.size());
    EXPECT_EQ(expected, testsupport::sha256Hex(body));
  }
  // The /truncate/ path serves the same file cut short. The request must fail with the TLS
  // truncation error, not succeed with a short body.
  Callback truncated = get("https://localhost:" + std::to_string(port) + "/truncate/random5m.bin");
  EXPECT_EQ(0, truncated.done);
  EXPECT_EQ(1, truncated.failed);
  EXPECT_NE(std::string::npos, truncated.error.find("SSL Error: Underlying stream truncated"))
      << truncated.error;
}

// Each case starts its own server with the named leaf and chain, then expects the named error or,
// for a null error, the body "hello".
TEST_F(HttpsTest, RefusedServersFailTheRequest) {
  struct Case {
    const char* label;
    const char* cert;
    const char* chain;
    std::vector<std::string> extra;
    const char* host;
    const char* profile;
    const char* error;  // null: the request succeeds
  };
  // The only cipher suite the last two servers offer. It passes under the "Normal" profile and
  // fails the handshake under "High".
  const char* aes128 = "ECDHE-RSA-AES128-GCM-SHA256";
  const Case cases[] = {
      {"host mismatch", "other", "inter.crt", {}, "127.0.0.1", "Normal",
       "SSL Error: SSL certificate does not match intended host"},
      {"leaf without serverAuth", "clientonly", "inter.crt", {}, "localhost", "Normal",
       "X.509 Error: Certificate usage not correct"},
      {"intermediate with clientAuth only", "underclientca", "clientca.crt", {}, "localhost",
       "Normal", "X.509 Error: Certificate usage not correct: missing intermediate serverAuth ext usage"},
      {"unknown CA", "self", "", {}, "localhost", "Normal",
       "X.509 Error: Self-signed certificate not trusted"},
      {"AES-128 only under High", "leaf", "inter.crt", {"--ciphers", aes128}, "localhost", "High",
       "ssl_handshake"},
      {"AES-128 only under Normal", "leaf", "inter.crt", {"--ciphers", aes128}, "localhost",
       "Normal", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh server per case. The file it serves is written into its directory on the next line.
    testsupport::PythonHttpsServer server(c.cert, c.chain, c.extra);
    std::ofstream(server.file("x.txt")) << "hello";
    // The profile applies to the handshake of this case's request. The fixture's destructor
    // removes it after the test.
    SslIo::tlsProfile().setParam(c.profile, 10);
    std::string body;
    Callback cb = get("https://" + server.endpoint(c.host) + "/files/x.txt", &body);
    if (!c.error) {
      EXPECT_EQ(1, cb.done) << cb.error;
      EXPECT_EQ("hello", body);
    } else {
      EXPECT_EQ(0, cb.done);
      EXPECT_EQ(1, cb.failed);
      EXPECT_NE(std::string::npos, cb.error.find(c.error)) << cb.error;
    }
  }
}

// The listener accepts no TLS, so the handshake never ends. Deleting the request mid-handshake
// must neither call back nor keep descriptors.
TEST_F(HttpsTest, DeletingARequestWhoseHandshakeNeverEndsLeavesNothingBehind) {
  int port = 0;
  int listener = testsupport::listenOnLoopback(4, &port);
  ASSERT_GE(listener, 0);
  std::string uri = "https://localhost:" + std::to_string(port) + "/x";
  // The first round also starts what the client keeps for the process
  // (name resolution); the second must give back every descriptor it took.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int before = openDescriptors();
    Callback cb;
    std::unique_ptr<http::HttpRequest> request(client->createRequest("GET", uri.c_str()));
    request->setTimeout(-1);
    request->start(&cb);
    // Waits up to 10 s for the request to open at least one descriptor, so the deletion below
    // happens while the connection is in progress.
    ASSERT_TRUE(runUntil([&] { return openDescriptors() > before; }, 10));
    for (int i = 0; i < 10; ++i) manager.processEvents(20);
    request.reset();
    for (int i = 0; i < 20; ++i) manager.processEvents(20);
    // Deleting the request must not report an outcome through either counter.
    EXPECT_EQ(0, cb.done + cb.failed);
    if (round == 1) {
      // Generous: the resolver and the engine let go on a loaded machine too.
      EXPECT_TRUE(runUntil([&] { return openDescriptors() <= before; }, 60))
          << openDescriptors() << " open, " << before << " before";
    }
  }
  // The listener is closed only after both rounds, so it stays open while every request is
  // pending.
  close(listener);
}

}  // namespace
}  // namespace ssl
