// HTTPS downloads from the file server of the CTest fixture "https_server"
// through testsupport/connect_proxy.py, which the system proxy settings
// name as the HTTPS proxy: the tunnel, Basic proxy authorisation with the
// stored credentials, and the proxy's refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "CFNetwork/CFNetworkStandIn.h"
#include "testsupport/ConnectProxy.h"
#include "testsupport/HttpsFileServer.h"
#include "testsupport/MaskedHttp.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/http/HttpDate.h"
#include "tqcore/base/http/ProxySettings.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/libs/ssl/http/SslFactories.h"

namespace ssl {
namespace {

using Callback = testsupport::RequestOutcome;
using Clock = std::chrono::steady_clock;
using testsupport::masked;

// The User-Agent names the application.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

// Shared by StoredCredentials and the proxy, which accepts only "user:" followed by this password.
const char* const Password = "s3cret-pw";

// Reads the whole file in binary mode. A missing file gives an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "<system>" with stored proxy credentials.
struct StoredCredentials : http::ProxySettingsSource {
  // Credentials come from the getters below, not from the keychain.
  bool useKeychain() override { return false; }
  // Tells the client to take the proxy from the system settings, which useProxy fills in.
  plat::String getProxyServer() override { return plat::String("<system>"); }
  plat::String getUserName() override { return plat::String("user"); }
  plat::SecureString getPassword() override { return plat::SecureString(Password); }
};

// Installs the stored credentials for the test's duration. The destructor removes them and the
// system proxy settings, so later tests connect directly.
class HttpsViaProxyTest : public ::testing::Test {
protected:
  HttpsViaProxyTest() { http::proxySettingsSource() = &source; }
  ~HttpsViaProxyTest() override {
    http::proxySettingsSource() = nullptr;
    CFNetworkStandInSetSystemProxySettings(nullptr);
  }

  // The system settings name 127.0.0.1:port as the HTTPS proxy.
  void useProxy(int port) {
    std::string text = "HTTPSEnable = true\nHTTPSProxy = 127.0.0.1\nHTTPSPort = " +
                       std::to_string(port) + "\n";
    CFDictionaryRef dict = CFNetworkStandInCopySettingsFromText(text.c_str());
    CFNetworkStandInSetSystemProxySettings(dict);
    CFRelease(dict);
  }

  // One GET with a new client (no pooled connection from an earlier case).
  Callback get(const std::string& uri, std::string* body) {
    // A new factory per call, trusting only the test PKI root, so the tunnelled TLS session is
    // checked against that root.
    CustomSslFactory* factory = new CustomSslFactory();
    factory->addTrustedPem(readFile(testsupport::testPkiFile("root.crt")).c_str(), -1, true);
    http::NativeHttpClient client(factory);
    Callback cb;
    std::unique_ptr<http::HttpRequest> request(client.createRequest("GET", uri.c_str()));
    request->setMaxBodySize(8 << 20);
    request->start(&cb);
    Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (cb.done + cb.failed == 0 && Clock::now() < end) manager.processEvents(50);
    // Exactly one outcome is expected within the 60 s deadline polled every 50 ms. Zero means the
    // deadline passed.
    EXPECT_EQ(1, cb.done + cb.failed) << uri;
    if (cb.done) {
      http::SharedBody b = request->getResponseBody();
      body->assign(reinterpret_cast<const char*>(b->data()), size_t(b->length()));
    }
    // The request is deleted and events are processed while the client still exists. The client
    // goes out of scope on return.
    request.reset();
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
    return cb;
  }

  io::FdSelectManager manager;
  StoredCredentials source;
};

TEST_F(HttpsViaProxyTest, DownloadsTunnelThroughTheProxyWithStoredCredentials) {
  int port = testsupport::httpsFileServerPort();
  ASSERT_NE(0, port);
  std::string expected = testsupport::httpsFileServerSha256("random5m.bin");
  std::string target = "127.0.0.1:" + std::to_string(port);
  std::string uri = "https://" + target + "/files/random5m.bin";

  // The CONNECT request as the proxy logs it, after masking. The date and user agent become
  // placeholders, so the text does not depend on the run.
  std::string connect = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target +
                        "\r\nDate: <date>\r\nProxy-Connection: keep-alive\r\n"
                        "User-Agent: <agent>\r\nContent-Length: 0\r\n";
  std::string plain = connect + "\r\n";
  // The retried CONNECT carries Basic credentials. The mask shows only that they were valid.
  std::string authorised = connect + "Proxy-Authorization: (valid)\r\n\r\n";
  // The proxy logs this line when a tunnel closes. Byte counts are masked to N.
  std::string tunnel = "TUNNEL " + target + " closed: N bytes up, N bytes down\n";
  struct Case {
    const char* answers;
    std::string log;    // the whole proxy log, masked
    // The answers are the proxy's successive replies to CONNECT. 407 then 200 forces one
    // authorised retry. A second 407 fails authentication with no tunnel line. 502 fails at once
    // without a retry.
    const char* error;  // null: the download succeeds
  } cases[] = {
      {"200", plain + tunnel, nullptr},
      {"407,200", plain + authorised + tunnel, nullptr},
      {"407,407", plain + authorised, "AuthenticationFailed"},
      {"502", plain, "ConnectFailed"},
  };
  // One proxy serves every case. Only its answers change between them.
  testsupport::ConnectProxy proxy(std::string("user:") + Password);
  ASSERT_NE(0, proxy.port());
  useProxy(proxy.port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    // Sets the reply sequence before this case's single request.
    proxy.setAnswers(c.answers);
    std::string body;
    Callback cb = get(uri, &body);
    if (!c.error) {
      ASSERT_EQ(1, cb.done) << cb.error;
      EXPECT_EQ(5242880u, body.size());
      EXPECT_EQ(expected, testsupport::sha256Hex(body));
    } else {
      EXPECT_EQ(1, cb.failed);
      EXPECT_NE(std::string::npos, cb.error.find(c.error)) << cb.error;
    }
    // The tunnel's line comes when the pooled connection has closed.
    Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (masked(proxy.log()) != c.log && Clock::now() < end) usleep(50000);
    // The last check after the wait, so a mismatch reports both logs in full.
    EXPECT_EQ(c.log, masked(proxy.log()));
  }
}

}  // namespace
}  // namespace ssl
