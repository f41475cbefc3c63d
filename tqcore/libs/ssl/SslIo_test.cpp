// The TLS connection: its profile setting, and a connection destroyed
// while encrypted output still waits for a server that has stopped reading
// (a Python TLS server on 127.0.0.1 that completes handshakes and then
// reads nothing), on both fd managers.
#include "tqcore/libs/ssl/SslIo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "testsupport/ChildProcess.h"
#include "testsupport/LoopTest.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "testsupport/TlsTestServer.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/rdr/OutStream.h"
#include "tqcore/libs/ssl/SslCertificate.h"
#include "tqcore/libs/ssl/SslConnector.h"
#include "tqcore/libs/ssl/SslMessages.h"
#include "tqcore/libs/ssl/SslTrustManager.h"
#include "tqcore/libs/ssl/SslVerifier.h"

namespace ssl {
namespace {

TEST(SslIo, TlsProfileIsDescribedInEveryLanguage) {
  plat::EnumParameter& profile = SslIo::tlsProfile();
  EXPECT_STREQ("TlsProfile", profile.getName());
  EXPECT_STREQ("ssl_param_tlsprofile", profile.getDescKey());
  EXPECT_EQ(0, profile.getInt());
  registerMessages();
  for (const char* language : {"de", "es", "fr", "en", "pt"})
    for (const char* key : {"ssl_param_tlsprofile", "ssl_param_ocspnonce"})
      EXPECT_NE(nullptr, loc::Localize::instance()->findRow(language, key)) << language << key;
  EXPECT_STREQ("The security strength to enforce when making TLS connections. For 'Normal', TLS "
               "1.2 is mandated, no broken fallback ciphers are allowed, and key strength is "
               "checked for security (no SHA-1 or small keys). Selecting 'High' limits cipher "
               "choices to AES-256 with no legacy ciphers.",
               loc::Localize::instance()->findRow("en", "ssl_param_tlsprofile"));
}

// Completes each handshake, then never reads again; a small receive buffer
// makes the client's output back up soon.
const char* const kSilentServer = R"(
import socket, ssl, sys
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[1], sys.argv[2])
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.bind(("127.0.0.1", 0))
s.listen(4)
print("PORT %d" % s.getsockname()[1], flush=True)
held = []
while True:
    c, _ = s.accept()
    try:
        held.append(ctx.wrap_socket(c, server_side=True))
    except (OSError, ssl.SSLError):
        c.close()
)";

// Writes plaintext whenever there is room, until the connection takes no
// more.
struct Writer : io::IoHandler {
  void ioReadable(io::Io&) override {}
  void ioWritable(io::Io& io) override { fill(io); }
  void ioShutdown(io::Io&) override { ++shutdowns; }
  void fill(io::Io& io) {
    rdr::OutStream& out = *io.getOutStream();
    static const char chunk[1024] = {'x'};
    while (out.spaceAvailable() > 0) {
      int n = std::min(out.spaceAvailable(), int(sizeof chunk));
      out.writeBytes(chunk, n);
      out.flush();
      written += n;
    }
    full = true;
  }
  long written = 0;
  bool full = false;
  int shutdowns = 0;
};

// Connects to 127.0.0.1:port from the event loop and hands over a
// descriptor connection named peerEndpoint whose output buffer holds at
// most 64 KiB, so that a peer that stops reading soon blocks it.
class SmallBufferConnector : public io::IoConnectorBase {
public:
  SmallBufferConnector(int port, const std::string& peerEndpoint)
      : port_(port), peerEndpoint_(peerEndpoint) {}
  void startConnect() override {
    int fd = testsupport::connectToLoopback(port_);
    if (fd < 0) {
      notifyFailed(plat::Exception("connect failed"));
      return;
    }
    io::Io* io = new io::NamedIo(new io::FdIo(fd, true, false, -1, 65536), peerEndpoint_.c_str(),
                                 "127.0.0.1", peerEndpoint_.c_str(), nullptr);
    notifyConnected(io);
  }
  void cancel() override { timer.cancel(); }

private:
  int port_;
  std::string peerEndpoint_;
};

// Sets "LazyFlushTimeout" for the test's lifetime.
struct LazyFlush {
  explicit LazyFlush(int seconds) { io::FdIo::lazyFlushTimeout().setInt(seconds, 10); }
  ~LazyFlush() { io::FdIo::lazyFlushTimeout().unset(10, false); }
};

TEST(SslIo, DestroyedWithOutputPendingLeavesNothingWithEitherManager) {
  testsupport::TempDir dir;
  std::string chain = dir.file("chain.pem");
  testsupport::writeFile(chain, testsupport::readFile(testsupport::testPkiFile("leaf.crt")) +
                                    testsupport::readFile(testsupport::testPkiFile("inter.crt")));
  std::string script = dir.file("silent_tls.py");
  testsupport::writeFile(script, kSilentServer);
  testsupport::ChildProcess server;
  std::string line =
      server.start({"python3", script, chain, testsupport::testPkiFile("leaf.key")});
  ASSERT_EQ(0u, line.rfind("PORT ", 0)) << line;
  int port = atoi(line.c_str() + 5);
  std::string peer = "localhost:" + std::to_string(port);

  std::unique_ptr<SslTrustManager> trust(SslTrustManager::create());
  trust->addCertificate(
      *SslCertificate::create(testsupport::readFile(testsupport::testPkiFile("root.crt")).c_str()));
  // The transport's background flush gives up at once, so that its end
  // comes within the test.
  LazyFlush zero(0);
  for (bool runLoop : {false, true}) {
    SCOPED_TRACE(runLoop ? "run loop" : "select");
    std::unique_ptr<testsupport::WatchedLoop> loop = testsupport::makeWatchedLoop(runLoop);
    {
      testsupport::ConnectOutcome outcome;
      SslConnector connector(new SmallBufferConnector(port, peer),
                             &SslPublicHttpsVerifier::instance(), trust.get(), peer.c_str(),
                             nullptr);
      connector.start(&outcome);
      ASSERT_TRUE(loop->runUntil([&] { return outcome.calls > 0; }));
      ASSERT_NE(nullptr, outcome.conn) << outcome.error;
      Writer writer;
      outcome.conn->setHandler(&writer);
      ASSERT_TRUE(loop->runUntil([&] { return writer.full; }));
      EXPECT_GT(writer.written, 0);
      // Closing sends close_notify behind the pending output without
      // waiting for the server (the transport's stream time-out is 30 s).
      auto before = std::chrono::steady_clock::now();
      outcome.conn->shutdown(false, false);
      EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
      for (int i = 0; i < 10; ++i) loop->pass();
      EXPECT_EQ(0, writer.shutdowns);
    }
    EXPECT_TRUE(loop->runUntil([&] { return loop->watched() == 0; }));
    for (int i = 0; i < 5; ++i) loop->pass();
    EXPECT_EQ(0u, loop->watched());
    EXPECT_LT(plat::TimerManager::current()->msUntilNextTimer(), 0);
  }
}

}  // namespace
}  // namespace ssl
