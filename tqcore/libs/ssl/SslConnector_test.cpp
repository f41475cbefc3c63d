// TLS connections over loopback connections to `openssl s_server`, served
// by a select loop on the test's thread: the handshake and verification,
// data both ways, the ends of a stream, refusals and cancelling.
#include "tqcore/libs/ssl/SslConnector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "testsupport/LoopTest.h"
#include "testsupport/Loopback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "testsupport/TlsTestServer.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"
#include "tqcore/libs/ssl/SslCertificate.h"
#include "tqcore/libs/ssl/SslIo.h"
#include "tqcore/libs/ssl/SslTrustManager.h"
#include "tqcore/libs/ssl/SslVerifier.h"

namespace ssl {
namespace {

using testsupport::ConnectOutcome;
using testsupport::LoopbackConnector;
using testsupport::OpensslServer;
using testsupport::openDescriptors;
using testsupport::readFile;
using testsupport::testPkiFile;

// Arguments for an s_server that presents name.crt with its key and sends chain as the rest of its
// chain. Extra options go at the end: serverArgs("leaf", "inter.crt", {"-tls1_2"}) ends in
// "-tls1_2".
std::vector<std::string> serverArgs(const std::string& name, const std::string& chain,
                                    std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"-cert", testPkiFile(name + ".crt"), "-key",
                                   testPkiFile(name + ".key"), "-cert_chain",
                                   testPkiFile(chain)};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Collects what the connection delivers and how its stream ended.
struct Reader : io::IoHandler {
  void ioReadable(io::Io& io) override {
    rdr::InStream& in = *io.getInStream();
    try {
      // Each pass takes all unread bytes and moves the read pointer and checkpoint past them, so
      // the stream can reuse its buffer. The loop ends when check reports no byte ready.
      while (in.check(false, 1)) {
        data.append(reinterpret_cast<const char*>(in.getPtr()), size_t(in.nUnread()));
        in.setPtr(in.getEnd());
        in.setCheckpoint();
      }
    } catch (const rdr::EndOfStream&) {
      ended = true;
    } catch (const plat::Exception& e) {
      error = e.str();
    }
  }
  void ioWritable(io::Io&) override {}
  void ioShutdown(io::Io&) override { ++shutdowns; }
  std::string data, error;
  bool ended = false;
  int shutdowns = 0;
};

class SslConnectorTest : public ::testing::Test {
protected:
  // The default trust manager holds only the test root, so accepted chains must lead to root.crt.
  SslConnectorTest() : trust(SslTrustManager::create()) {
    trust->addCertificate(*SslCertificate::create(readFile(testPkiFile("root.crt")).c_str()));
  }
  ~SslConnectorTest() override {
    // Undoes the per-case profile that RefusedServersFailTheConnect sets at the same priority 10.
    SslIo::tlsProfile().unset(10, false);
    // The connector has handed this connection over, so the test shuts it down itself before the
    // connector goes.
    if (outcome.conn) {
      outcome.conn->shutdown(false, false);
      outcome.conn = nullptr;
    }
    connector.reset();
    // Lets the transports finish their shutdown.
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
  }

  bool runUntil(const std::function<bool()>& done, int seconds = 20) {
    return testsupport::runUntil(manager, done, seconds);
  }

  // Connects to the server at port; the transport is named peer and the
  // engine is told endpoint (null: none, as for an address).
  void connect(int port, const std::string& peer, const char* endpoint,
               SslTrustManager* tm = nullptr) {
    // The connector owns the LoopbackConnector. The client certificate is null, so none is
    // offered.
    connector.reset(new SslConnector(new LoopbackConnector(port, peer),
                                     &SslPublicHttpsVerifier::instance(), tm ? tm : trust.get(),
                                     endpoint, nullptr));
    connector->start(&outcome);
    // Returns on the first report, success or failure; the tests then check that calls stays 1.
    ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; }));
  }

  io::FdSelectManager manager;
  std::unique_ptr<SslTrustManager> trust;
  std::unique_ptr<SslConnector> connector;
  ConnectOutcome outcome;
};

TEST_F(SslConnectorTest, ConnectsAfterVerifyingAndCarriesDataBothWays) {
  OpensslServer server(serverArgs("leaf", "inter.crt"));
  connect(server.port(), server.endpoint(), server.endpoint().c_str());
  ASSERT_EQ("", outcome.error);
  ASSERT_NE(nullptr, outcome.conn);
  EXPECT_EQ(1, outcome.calls);
  io::Io* conn = outcome.conn;
  EXPECT_TRUE(conn->hasProperty(io::Io::SecureTransport));
  EXPECT_EQ(server.endpoint(), conn->peerEndpoint().str());

  Reader reader;
  conn->setHandler(&reader);
  const std::string request = "hello server\n";
  conn->getOutStream()->writeBytes(request.data(), int(request.size()));
  conn->getOutStream()->flush();
  // The request shows up in the server's output, so data flows from client to server.
  EXPECT_TRUE(runUntil([&] { return server.readOutput().find(request) != std::string::npos; }));

  server.send("hello client\n");
  EXPECT_TRUE(runUntil([&] { return reader.data == "hello client\n"; })) << reader.data;
  EXPECT_EQ("", reader.error);
  EXPECT_EQ(1, outcome.calls);
}

// A raw HTTP GET over the TLS connection; the answer is collected by
// reader until the stream ends, fails, or holds bytes.
void get(io::Io& conn, const std::string& path) {
  // Connection: close makes the server end the stream after the answer, so reader sees how the
  // stream ends.
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
  conn.getOutStream()->writeBytes(request.data(), int(request.size()));
  conn.getOutStream()->flush();
}

std::string body(const std::string& response) {
  // Everything after the header block: "HTTP/1.1 200 OK\r\n\r\nabc" gives "abc". Without a blank
  // line the result is empty.
  size_t at = response.find("\r\n\r\n");
  return at == std::string::npos ? "" : response.substr(at + 4);
}

TEST_F(SslConnectorTest, LargeBodiesArriveWholeAndStreamsEndAsTheServerEndsThem) {
  testsupport::PythonHttpsServer server("leaf", "inter.crt",
                                    {"--make", "small.bin:100000", "--make", "big.bin:5242880"});
  struct Case {
    const char* path;
    const char* file;
    size_t bodySize;
    bool ended;
    const char* error;
  };
  // bodySize counts the bytes that must arrive: the truncate case expects only the first 50000
  // bytes of the 100000-byte file.
  const Case cases[] = {
      // The whole body, then close_notify: a clean end.
      {"/closenotify/small.bin", "small.bin", 100000, true, ""},
      // Half the body, then the connection closes without close_notify.
      {"/truncate/small.bin", "small.bin", 50000, false, "SSL Error: Underlying stream truncated"},
      // More than the plaintext queue holds many times over.
      {"/files/big.bin", "big.bin", 5242880, false, "SSL Error: Underlying stream truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh outcome for each case, since connect waits for calls to become nonzero.
    outcome = ConnectOutcome();
    connect(server.port(), server.endpoint(), server.endpoint().c_str());
    ASSERT_NE(nullptr, outcome.conn) << outcome.error;
    Reader reader;
    outcome.conn->setHandler(&reader);
    get(*outcome.conn, c.path);
    ASSERT_TRUE(runUntil([&] { return reader.ended || !reader.error.empty(); }, 60));
    // expected is the file's prefix of bodySize bytes; for big.bin's 5242880 bytes that is the
    // whole file.
    std::string expected = readFile(server.file(c.file)).substr(0, c.bodySize);
    EXPECT_EQ(0u, reader.data.find("HTTP/1.1 200 "));
    std::string got = body(reader.data);
    size_t diff = 0;
    while (diff < got.size() && diff < expected.size() && got[diff] == expected[diff]) ++diff;
    EXPECT_TRUE(got == expected) << got.size() << " bytes, first difference at " << diff;
    EXPECT_EQ(c.ended, reader.ended);
    EXPECT_EQ(c.error, reader.error);
    outcome.conn->shutdown(false, false);
    outcome.conn = nullptr;
    // Lets the shutdown finish before the next case connects.
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
  }
}

// Each refused server: the connector reports the failure once and never a
// connection.
TEST_F(SslConnectorTest, RefusedServersFailTheConnect) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    bool byAddress;     // the server is asked for as 127.0.0.1
    bool trustRoot;
    const char* profile;
    const char* error;  // expected start of the failure text; null: success
  };
  const char* aes128 = "ECDHE-RSA-AES128-GCM-SHA256";
  // An error of "" expects a failure with any text, since find("") is 0 for every string; null
  // expects success. So the AES-128-only server must be refused under the High profile and
  // accepted under Normal.
  const Case cases[] = {
      {"other host, by address", serverArgs("other", "inter.crt"), true, true, "Normal",
       "SSL Error: SSL certificate does not match intended host"},
      {"other host, by name", serverArgs("other", "inter.crt"), false, true, "Normal",
       "X.509 Error: Invalid certificate"},
      {"leaf for clients only", serverArgs("clientonly", "inter.crt"), false, true, "Normal",
       "X.509 Error: Certificate usage not correct"},
      {"intermediate for clients only", serverArgs("underclientca", "clientca.crt"), false, true,
       "Normal",
       "X.509 Error: Certificate usage not correct: missing intermediate serverAuth ext usage"},
      {"unknown CA", serverArgs("leaf", "inter.crt"), false, false, "Normal",
       "X.509 Error: Unknown issuer or bad signature"},
      {"AES-128 only, High", serverArgs("leaf", "inter.crt", {"-tls1_2", "-cipher", aes128}),
       false, true, "High", ""},
      {"AES-128 only, Normal", serverArgs("leaf", "inter.crt", {"-tls1_2", "-cipher", aes128}),
       false, true, "Normal", nullptr},
      {"leaf by address", serverArgs("leaf", "inter.crt"), true, true, "Normal", nullptr},
  };
  // Holds no certificate, for the unknown CA case.
  std::unique_ptr<SslTrustManager> empty = SslTrustManager::create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpensslServer server(c.args);
    SslIo::tlsProfile().setParam(c.profile, 10);
    outcome = ConnectOutcome();
    std::string peer = server.endpoint(c.byAddress ? "127.0.0.1" : "localhost");
    connect(server.port(), peer, c.byAddress ? nullptr : peer.c_str(),
            c.trustRoot ? trust.get() : empty.get());
    // Nothing more arrives later.
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
    EXPECT_EQ(1, outcome.calls);
    if (!c.error) {
      EXPECT_NE(nullptr, outcome.conn);
      EXPECT_EQ("", outcome.error);
    } else {
      EXPECT_EQ(nullptr, outcome.conn);
      EXPECT_FALSE(outcome.error.empty());
      EXPECT_EQ(0u, outcome.error.find(c.error)) << outcome.error;
    }
    if (outcome.conn) outcome.conn->shutdown(false, false);
    outcome.conn = nullptr;
    // Each case drops its connector, so the next case starts with a new one.
    connector.reset();
    for (int i = 0; i < 5; ++i) manager.processEvents(10);
  }
}

TEST_F(SslConnectorTest, CancelDuringTheHandshakeReportsNothingAndClosesTheTransport) {
  // A server that accepts and never answers the ClientHello.
  int port = 0;
  // Nothing ever accepts on this listener. The loopback connect completes anyway, so the
  // ClientHello goes out and no answer comes.
  int listener = testsupport::listenOnLoopback(4, &port);
  ASSERT_GE(listener, 0);
  std::string peer = "localhost:" + std::to_string(port);

  // Baseline descriptor count: the transport's socket raises it, and closing that socket brings it
  // back.
  int before = openDescriptors();
  connector.reset(new SslConnector(new LoopbackConnector(port, peer),
                                   &SslPublicHttpsVerifier::instance(), trust.get(), peer.c_str(),
                                   nullptr));
  connector->start(&outcome);
  // The ClientHello has gone out.
  ASSERT_TRUE(runUntil([&] { return openDescriptors() > before; }));
  // Gives the connector more rounds of waiting for the server before it is cancelled.
  for (int i = 0; i < 10; ++i) manager.processEvents(10);
  connector->cancel();
  // The count returns to the baseline only once cancel has closed the transport.
  EXPECT_TRUE(runUntil([&] { return openDescriptors() == before; }, 10));
  for (int i = 0; i < 10; ++i) manager.processEvents(10);
  connector.reset();
  // Neither success nor failure was reported, even after cancel and the connector's deletion.
  EXPECT_EQ(0, outcome.calls);
  EXPECT_EQ(before, openDescriptors());
  close(listener);
}

}  // namespace
}  // namespace ssl
