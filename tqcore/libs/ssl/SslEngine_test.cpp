/*
 * Drives ssl::SslEngine directly against `openssl s_server` on loopback, with no connection object
 * in between. The tests cover the handshake and peer chain, the SslException codes of refused
 * chains, older protocols and client certificates. They also cover an anchor found through a
 * certificate lookup, exceptions from inside mbedTLS callbacks, debug logging and damaged records.
 * Transport adapts a non-blocking socket to the rdr streams the engine reads and writes.
 * handshake() retries each step after waiting for input.
 */
#include "tqcore/libs/ssl/SslEngine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "testsupport/Loopback.h"
#include "testsupport/TestPki.h"
#include "testsupport/TlsTestServer.h"
#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/OutStream.h"
#include "tqcore/libs/ssl/MacCertificateStore.h"
#include "tqcore/libs/ssl/SslException.h"
#include "tqcore/libs/ssl/SslPrivateKey.h"
#include "tqcore/libs/ssl/SslTrustManager.h"
#include "testsupport/LogCapture.h"

using testsupport::OpensslServer;
using testsupport::testPkiFile;

namespace {

// The sources whose messages the tests look for.
const char kSslLogSources[] = "SslEngine,SslTrustManager,MacCertificateStore";

// ECDHE with AES-GCM and AES-CBC, RSA and ECDSA certificates.
const std::vector<int> kSuites = {0xC02F, 0xC030, 0xC02B, 0xC02C, 0xC027, 0xC028, 0x009E};
// Only version 2, which SslEngine::create takes as TLS 1.2.
const std::vector<int> kTls12 = {2};

// A non-blocking loopback connection with the two streams the engine uses.
class Transport {
public:
  // In and Out keep a reference to fd_, so they see the descriptor assigned in the body.
  explicit Transport(int port) : in(fd_), out(fd_) {
    fd_ = testsupport::connectToLoopback(port);
    EXPECT_GE(fd_, 0);
    // Non-blocking, so recv returns at once when nothing has arrived, and the engine's handshake
    // or read can return to ask for more input.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~Transport() { close(fd_); }

  // Waits (at most 10 s) until the socket is readable.
  void waitReadable() {
    pollfd p{fd_, POLLIN, 0};
    // The poll result is ignored: after a time-out the caller simply tries the engine again.
    poll(&p, 1, 10000);
  }

  class In : public rdr::InStream {
  public:
    // ptr, end and checkpointPtr start equal, so the first read goes through overrun.
    explicit In(int& fd) : fd_(fd), buf_(32768), consumed_(0) {
      ptr = end = checkpointPtr = buf_.data();
      setRewindable(false);
    }
    // Bytes already moved out of the buffer, plus the offset of ptr within it.
    int pos() override { return consumed_ + int(ptr - buf_.data()); }
    // Flips the last byte of the next piece received.
    bool corrupt = false;

  protected:
    // Moves the unread bytes to the buffer's start, then appends what recv gives. Example: with
    // ptr at 100 and end at 130, 30 bytes move to the front, consumed_ grows by 100 and recv fills
    // from offset 30.
    bool overrun(int) override {
      size_t unread = size_t(end - ptr);
      consumed_ += int(ptr - buf_.data());
      memmove(buf_.data(), ptr, unread);
      ptr = checkpointPtr = buf_.data();
      end = buf_.data() + unread;
      ssize_t n = recv(fd_, buf_.data() + unread, buf_.size() - unread, 0);
      // The peer has closed. During a handshake the engine turns this into SslException 8, as
      // TransportEndDuringTheHandshake expects.
      if (n == 0)
        throw rdr::EndOfStream("End of IO stream");
      // A negative n, such as EAGAIN on this non-blocking socket, leaves end alone, so overrun
      // returns false when nothing is unread.
      if (n > 0) {
        end += n;
        if (corrupt) {
          // Flips the lowest bit of the last byte received, once, damaging a record for
          // AlertsWhileReadingAreNotSent.
          buf_[unread + size_t(n) - 1] ^= 0x01;
          corrupt = false;
        }
      }
      return end > ptr;
    }

  private:
    int& fd_;
    std::vector<uint8_t> buf_;
    int consumed_;
  };

  class Out : public rdr::OutStream {
  public:
    explicit Out(int& fd) : fd_(fd), buf_(16384), written_(0) { reset(); }
    int length() override { return written_ + int(ptr - buf_.data()); }
    // Reports unlimited space; overrun bounds each batch instead.
    int spaceAvailable() override { return 1 << 30; }
    void flush() override {
      const uint8_t* p = buf_.data();
      while (p < ptr) {
        ssize_t n = send(fd_, p, size_t(ptr - p), MSG_NOSIGNAL);
        // The socket buffer is full: waits up to 10 s for room, then retries the same bytes.
        if (n < 0 && errno == EAGAIN) {
          pollfd w{fd_, POLLOUT, 0};
          poll(&w, 1, 10000);
          continue;
        }
        // Because of MSG_NOSIGNAL, a closed peer gives an error here instead of a SIGPIPE.
        if (n < 0)
          throw plat::SystemException("send", errno);
        p += n;
      }
      // Adds the flushed bytes before the buffer is reset, so length stays the running total.
      written_ += int(ptr - buf_.data());
      reset();
    }
    int overrun(int itemSize, int nItems) override {
      flush();
      // After flushing, returns as many items as fit in the empty buffer: itemSize 4 and nItems
      // 10000 give min(10000, 4096) = 4096.
      return std::min(nItems, int(buf_.size()) / itemSize);
    }

  private:
    void reset() {
      ptr = buf_.data();
      end = buf_.data() + buf_.size();
    }
    int& fd_;
    std::vector<uint8_t> buf_;
    int written_;
  };

private:
  int fd_ = -1;

public:
  In in;
  Out out;
};

// Runs the handshake to its end; false after 10 s of no progress.
bool handshake(ssl::SslEngine& engine, Transport& t) {
  // At most 100 rounds, each of which may wait up to 10 s for input.
  for (int i = 0; i < 100; ++i) {
    if (engine.handshake(t.in, t.out))
      return true;
    t.waitReadable();
  }
  return false;
}

std::string pem(const char* name) {
  return testsupport::readFile(testPkiFile(name));
}

std::unique_ptr<ssl::SslTrustManager> trusting(const char* root) {
  std::unique_ptr<ssl::SslTrustManager> tm = ssl::SslTrustManager::create();
  tm->addCertificate(*ssl::SslCertificate::create(pem(root).c_str()));
  return tm;
}

std::vector<std::string> serverArgs(const char* cert, const char* key,
                                    std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"-tls1_2", "-cert", testPkiFile(cert), "-key", testPkiFile(key)};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The code of the SslException of a handshake, -1 when it succeeds.
int handshakeCode(ssl::SslTrustManager& tm, const std::vector<std::string>& args,
                  const char* host = "localhost") {
  OpensslServer server(args);
  Transport t(server.port());
  std::unique_ptr<ssl::SslEngine> engine =
      ssl::SslEngine::create(&tm, kSuites, kTls12, server.endpoint(host).c_str(), nullptr);
  try {
    EXPECT_TRUE(handshake(*engine, t));
  } catch (const ssl::SslException& e) {
    return e.code();
  }
  return -1;
}

}  // namespace

TEST(ssl_SslEngine, HandshakeReadWriteAndClose) {
  testsupport::LogCapture log("ssltest", kSslLogSources, 100);
  std::unique_ptr<ssl::SslTrustManager> tm = trusting("root.crt");
  OpensslServer server(serverArgs("leaf.crt", "leaf.key",
                                  {"-cert_chain", testPkiFile("inter.crt"), "-www"}));
  Transport t(server.port());
  std::unique_ptr<ssl::SslEngine> engine =
      ssl::SslEngine::create(tm.get(), kSuites, kTls12, server.endpoint().c_str(), nullptr);
  // Before a chain has been verified, asking for it fails with an assertion.
  EXPECT_THROW(engine->peerCertificates(), plat::AssertionFail);
  ASSERT_TRUE(handshake(*engine, t));
  std::vector<testsupport::LogRecord> established =
      log.find("SslEngine", "Established TLS 1.2 connection using TLS-ECDHE-RSA-WITH-AES-");
  // A single log line at level 100 names TLS 1.2 and an ECDHE-RSA AES suite.
  ASSERT_EQ(1u, established.size());
  EXPECT_EQ(100, established[0].level);

  const ssl::SslCertificateChain& chain = engine->peerCertificates();
  // Three certificates, although the server sends two: the leaf and intermediate come from the
  // server, and the root chain[2] from the trust manager.
  ASSERT_EQ(3u, chain.size());
  EXPECT_EQ("CN=localhost,O=Test Org,C=DE", chain[0]->subjectText());
  EXPECT_EQ("O=Test,CN=Test Root CA", chain[2]->subjectText());
  EXPECT_FALSE(engine->clientCertificateUsed());

  std::string request = "GET / HTTP/1.0\r\n\r\n";
  engine->write({reinterpret_cast<const uint8_t*>(request.data()), int(request.size())}, t.out);
  t.out.flush();
  rdr::MemOutStream page;
  int code = -1;
  // With -www the server answers the request and then sends close_notify, which read reports as
  // SslException 8. Each round waits for more input before reading again.
  for (int i = 0; i < 100 && code < 0; ++i) {
    try {
      engine->read(t.in, page);
      t.waitReadable();
    } catch (const ssl::SslException& e) {
      code = e.code();
    }
  }
  EXPECT_EQ(8, code) << "the server's close_notify";
  std::string text(reinterpret_cast<const char*>(page.data()), size_t(page.length()));
  EXPECT_EQ(0u, text.find("HTTP/1.0 200 ok")) << text.substr(0, 100);
  // After the close, reading fails with an assertion and writing with code 8.
  EXPECT_THROW(engine->read(t.in, page), plat::AssertionFail);
  try {
    engine->write({reinterpret_cast<const uint8_t*>("x"), 1}, t.out);
    ADD_FAILURE() << "writing after the close must fail";
  } catch (const ssl::SslException& e) {
    EXPECT_EQ(8, e.code());
  }
  // "master" never appears in the log, so no master secret was logged.
  EXPECT_TRUE(log.find("SslEngine", "master").empty());
}

TEST(ssl_SslEngine, RefusedServersGiveTheirCodes) {
  std::unique_ptr<ssl::SslTrustManager> tm = trusting("root.crt");
  std::unique_ptr<ssl::SslTrustManager> otherRoot = trusting("self.crt");
  std::vector<std::string> chain = {"-cert_chain", testPkiFile("inter.crt")};
  // The codes the tests expect: -1 accepted, 0 a leaf for another host, 2 expired, 3 no path to a
  // trusted root, 4 self-signed.
  EXPECT_EQ(-1, handshakeCode(*tm, serverArgs("leaf.crt", "leaf.key", chain)));
  EXPECT_EQ(0, handshakeCode(*tm, serverArgs("other.crt", "other.key", chain)))
      << "a leaf for another host";
  EXPECT_EQ(2, handshakeCode(*tm, serverArgs("expired.crt", "expired.key", chain)));
  EXPECT_EQ(3, handshakeCode(*otherRoot, serverArgs("leaf.crt", "leaf.key", chain)))
      << "the root is missing";
  EXPECT_EQ(3, handshakeCode(*tm, serverArgs("leaf.crt", "leaf.key"))) << "no intermediate sent";
  EXPECT_EQ(4, handshakeCode(*tm, serverArgs("self.crt", "self.key")));
  // An address is never sent as a server name nor checked by mbedTLS: the
  // connection's own verifier checks it after the handshake.
  EXPECT_EQ(-1, handshakeCode(*tm, serverArgs("other.crt", "other.key", chain), "127.0.0.1"));
}

TEST(ssl_SslEngine, OlderProtocolsAreRefused) {
  std::unique_ptr<ssl::SslTrustManager> tm = trusting("root.crt");
  // DEFAULT@SECLEVEL=0 lets this OpenSSL server offer its TLS 1.1 suites, which the engine,
  // limited to TLS 1.2, cannot use.
  OpensslServer server({"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0", "-cert",
                        testPkiFile("leaf.crt"), "-key", testPkiFile("leaf.key")});
  Transport t(server.port());
  std::unique_ptr<ssl::SslEngine> engine =
      ssl::SslEngine::create(tm.get(), kSuites, kTls12, server.endpoint().c_str(), nullptr);
  // Either side may end the handshake: the engine with an "ssl_handshake" MbedTlsException, or the
  // server by closing, which gives code 8.
  try {
    handshake(*engine, t);
    ADD_FAILURE() << "a TLS 1.1 server must be refused";
  } catch (const crypto::MbedTlsException& e) {
    EXPECT_EQ(0, strncmp(e.str(), "ssl_handshake: ", 15)) << e.str();
  } catch (const ssl::SslException& e) {
    EXPECT_EQ(8, e.code()) << "the server gave up on the protocol version";
  }
}

TEST(ssl_SslEngine, ClientCertificateOnlyWhenAskedFor) {
  std::unique_ptr<ssl::SslTrustManager> tm = trusting("root.crt");
  ssl::SslClientCertificate client;
  client.certificate = ssl::SslCertificate::create(pem("client.crt").c_str());
  client.key = ssl::SslPrivateKey::create(pem("client.key").c_str(), nullptr);
  ASSERT_TRUE(client.key);
  for (bool ask : {false, true}) {
    std::vector<std::string> more = {"-cert_chain", testPkiFile("inter.crt")};
    // -Verify 1 makes s_server require a client certificate, checked against root.crt. Without it
    // the server never asks for one.
    if (ask)
      more.insert(more.end(), {"-Verify", "1", "-CAfile", testPkiFile("root.crt")});
    OpensslServer server(serverArgs("leaf.crt", "leaf.key", more));
    Transport t(server.port());
    std::unique_ptr<ssl::SslEngine> engine =
        ssl::SslEngine::create(tm.get(), kSuites, kTls12, server.endpoint().c_str(), &client);
    ASSERT_TRUE(handshake(*engine, t)) << ask;
    // clientCertificateUsed follows whether the server asked, not whether a certificate was
    // supplied.
    EXPECT_EQ(ask, engine->clientCertificateUsed());
    // The server requires the certificate: it has accepted ours when it
    // answers data.
    std::string ping = "ping\n";
    engine->write({reinterpret_cast<const uint8_t*>(ping.data()), int(ping.size())}, t.out);
    t.out.flush();
    // close sends close_notify; any write after it throws code 8.
    engine->close(t.out);
    try {
      engine->write({reinterpret_cast<const uint8_t*>("x"), 1}, t.out);
      ADD_FAILURE() << "writing after close must fail";
    } catch (const ssl::SslException& e) {
      EXPECT_EQ(8, e.code());
    }
  }
}

TEST(ssl_SslEngine, SystemManagerFetchesTheAnchorDuringTheHandshake) {
  // The trust manager starts with no certificates and must find the root through the lookup over
  // bundle.crt while the handshake verifies the chain.
  std::unique_ptr<ssl::SslTrustManager> tm = ssl::SslTrustManager::createWithLookup(
      std::unique_ptr<ssl::SslCertificateLookup>(
          new ssl::MacCertificateStore(testPkiFile("bundle.crt").c_str())));
  std::vector<std::string> chain = {"-cert_chain", testPkiFile("inter.crt")};
  OpensslServer server(serverArgs("leaf.crt", "leaf.key", chain));
  Transport t(server.port());
  std::unique_ptr<ssl::SslEngine> engine =
      ssl::SslEngine::create(tm.get(), kSuites, kTls12, server.endpoint().c_str(), nullptr);
  try {
    ASSERT_TRUE(handshake(*engine, t));
  } catch (const plat::Exception& e) {
    FAIL() << e.str();
  }
  EXPECT_EQ(3u, engine->peerCertificates().size());
  EXPECT_EQ("O=Test,CN=Test Root CA", engine->peerCertificates()[2]->subjectText());

  // The same lookup-based manager refuses the same chains with the same codes as one filled with
  // root.crt.
  EXPECT_EQ(0, handshakeCode(*tm, serverArgs("other.crt", "other.key", chain)));
  EXPECT_EQ(4, handshakeCode(*tm, serverArgs("self.crt", "self.key")));
  EXPECT_EQ(2, handshakeCode(*tm, serverArgs("expired.crt", "expired.key", chain)));
}

TEST(ssl_SslEngine, TransportEndDuringTheHandshake) {
  std::unique_ptr<ssl::SslTrustManager> tm = trusting("root.crt");
  int port = 0;
  int listener = testsupport::listenOnLoopback(1, &port);
  ASSERT_GE(listener, 0);
  Transport t(port);
  // Accepts and closes at once, so the transport ends before the server sends anything.
  close(accept(listener, nullptr, nullptr));
  close(listener);
  std::unique_ptr<ssl::SslEngine> engine =
      ssl::SslEngine::create(tm.get(), kSuites, kTls12, "localhost:443", nullptr);
  try {
    handshake(*engine, t);
    ADD_FAILURE() << "the handshake cannot succeed";
  } catch (const ssl::SslException& e) {
    EXPECT_EQ(8, e.code());
  }
}

TEST(ssl_SslEngine, ExceptionsInsideMbedTlsCallBacksReachTheCaller) {
  std::unique_ptr<ssl::SslTrustManager> tm = trusting("root.crt");
  // The certificate's text is bad UTF-8. The error thrown inside an mbedTLS callback must reach
  // handshake's caller as it was, not as an SslException.
  OpensslServer server(serverArgs("badutf8.crt", "self.key"));
  Transport t(server.port());
  std::unique_ptr<ssl::SslEngine> engine =
      ssl::SslEngine::create(tm.get(), kSuites, kTls12, server.endpoint().c_str(), nullptr);
  try {
    handshake(*engine, t);
    ADD_FAILURE() << "the certificate cannot be accepted";
  } catch (const ssl::SslException& e) {
    ADD_FAILURE() << e.str();
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("bad UTF-8 in certificate", e.str());
  }
}

TEST(ssl_SslEngine, DebugOutputNeverCarriesKeyMaterial) {
  testsupport::LogCapture log("ssltest", kSslLogSources, 100);
  plat::Configuration& global = plat::Configuration::global();
  // Turns TLS debug output up to level 4 at priority 10; it is unset again below.
  ASSERT_TRUE(global.set("_TlsLogging", "4", 10));
  std::unique_ptr<ssl::SslTrustManager> tm = trusting("root.crt");
  {
    // The block ends the server, transport and engine before the setting is undone.
    OpensslServer server(serverArgs("leaf.crt", "leaf.key", {"-cert_chain", testPkiFile("inter.crt")}));
    Transport t(server.port());
    std::unique_ptr<ssl::SslEngine> engine =
        ssl::SslEngine::create(tm.get(), kSuites, kTls12, server.endpoint().c_str(), nullptr);
    EXPECT_TRUE(handshake(*engine, t));
  }
  global.getParam("_TlsLogging")->unset(10, false);
  // Level 2 debug lines reach the log, but level 3 and 4 lines, and the key material, never do.
  EXPECT_FALSE(log.find("SslEngine", "DEBUG<2> ").empty());
  EXPECT_TRUE(log.find("SslEngine", "DEBUG<3> ").empty());
  EXPECT_TRUE(log.find("SslEngine", "DEBUG<4> ").empty());
  EXPECT_TRUE(log.find("SslEngine", "master secret").empty());
  EXPECT_TRUE(log.find("SslEngine", "key block").empty());
}

TEST(ssl_SslEngine, AlertsWhileReadingAreNotSent) {
  testsupport::LogCapture log("ssltest", kSslLogSources, 100);
  std::unique_ptr<ssl::SslTrustManager> tm = trusting("root.crt");
  OpensslServer server(serverArgs("leaf.crt", "leaf.key",
                                  {"-cert_chain", testPkiFile("inter.crt"), "-www"}));
  Transport t(server.port());
  std::unique_ptr<ssl::SslEngine> engine =
      ssl::SslEngine::create(tm.get(), kSuites, kTls12, server.endpoint().c_str(), nullptr);
  ASSERT_TRUE(handshake(*engine, t));
  std::string request = "GET / HTTP/1.0\r\n\r\n";
  engine->write({reinterpret_cast<const uint8_t*>(request.data()), int(request.size())}, t.out);
  t.out.flush();
  // The next piece received has one bit flipped, so the record's integrity check fails inside
  // ssl_read.
  t.in.corrupt = true;
  rdr::MemOutStream page;
  try {
    for (int i = 0; i < 100; ++i) {
      engine->read(t.in, page);
      t.waitReadable();
    }
    ADD_FAILURE() << "a damaged record must fail";
  } catch (const crypto::MbedTlsException& e) {
    EXPECT_EQ(0, strncmp(e.str(), "ssl_read: ", 10)) << e.str();
  }
  EXPECT_EQ(1u, log.find("SslEngine", "Discarding peer alert").size());
}
