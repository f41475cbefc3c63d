// TCP connectors and connections against listeners on the loopback
// addresses; a port nobody listens on gives the refused connect.
#include "tqcore/base/io/TcpConnector.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "testsupport/LoopTest.h"
#include "tqcore/base/io/TcpIo.h"
#include "tqcore/base/loc/LocaleSetter.h"

namespace {

using testsupport::LogCapture;
using testsupport::runUntil;

// A listening socket on a loopback address and a free port (-1 fd when
// the address cannot be bound).
struct Listener {
  // ss is zeroed, so the port is 0 and the kernel picks a free one; getsockname below reads it
  // back.
  explicit Listener(int family = AF_INET) {
    fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage ss = {};
    socklen_t len;
    if (family == AF_INET) {
      auto* sin = reinterpret_cast<sockaddr_in*>(&ss);
      sin->sin_family = AF_INET;
      sin->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof *sin;
    } else {
      auto* sin6 = reinterpret_cast<sockaddr_in6*>(&ss);
      sin6->sin6_family = AF_INET6;
      sin6->sin6_addr = in6addr_loopback;
      len = sizeof *sin6;
    }
    // If any step fails, fd becomes -1 and port stays 0; the IPv6 test skips on that.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || listen(fd, 8) != 0) {
      if (fd >= 0) close(fd);
      fd = -1;
      return;
    }
    getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&ss)->sin_port
                                   : reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  int port = 0;
};

// A port that refuses: bound and closed again.
int closedPort() {
  // The listener closes on return, so the port it had is left with nobody listening, and the tests
  // expect ECONNREFUSED there.
  Listener l;
  return l.port;
}

// Counts every report, so a test can check that a connector reports exactly once; the destructor
// shuts down a connection it received.
struct Result : io::IoConnected {
  ~Result() override {
    if (io) io->shutdown(false, false);
  }
  void ioConnected(io::IoConnector& c, io::Io* io_) override {
    io = io_;
    from = &c;
    ++reports;
  }
  void ioConnectFailed(io::IoConnector& c, const plat::Exception& e) override {
    error = e.str();
    // errorNumber is set only for a plat::SystemException; any other failure leaves it at 0.
    if (auto* s = dynamic_cast<const plat::SystemException*>(&e)) errorNumber = s->errorNumber();
    from = &c;
    ++reports;
  }
  io::Io* io = nullptr;
  io::IoConnector* from = nullptr;
  std::string error;
  int errorNumber = 0;
  int reports = 0;
};

struct TcpTest : ::testing::Test {
  io::FdSelectManager manager;
};

TEST_F(TcpTest, AConnectionIsNamedAfterTheHostAskedFor) {
  Listener listener;
  struct Case {
    const char* host;
    const char* shownHost;
  } cases[] = {{"127.0.0.1", "127.0.0.1"}, {"localhost", "localhost"}};
  for (const Case& c : cases) {
    Result result;
    io::TcpConnector connector(c.host, listener.port);
    connector.start(&result);
    ASSERT_TRUE(runUntil(manager, [&] { return result.reports > 0; })) << c.host;
    ASSERT_NE(nullptr, result.io) << result.error;
    EXPECT_EQ(&connector, result.from);
    std::string port = std::to_string(listener.port);
    EXPECT_EQ(std::string(c.shownHost) + "::" + port + " (TCP)", result.io->displayName().str());
    EXPECT_EQ("127.0.0.1::" + port, result.io->resolvedPeerEndpoint().str());
    // Both ends are loopback addresses, so applyConnectedOptions set this property.
    EXPECT_TRUE(result.io->hasProperty(io::Io::SecureTransport));
  }
}

TEST_F(TcpTest, ARefusedConnectIsReportedOnceWithItsErrorAndLogged) {
  LogCapture log("testcap", "TcpAddrConnector", 100);
  int port = closedPort();
  Result result;
  io::TcpConnector connector("127.0.0.1", port);
  connector.start(&result);
  ASSERT_TRUE(runUntil(manager, [&] { return result.reports > 0; }));
  EXPECT_EQ(ECONNREFUSED, result.errorNumber);
  std::string address = "127.0.0.1::" + std::to_string(port);
  EXPECT_TRUE(log.contains("Trying TCP to " + address));
  // The expected text is built by the same exception type, so it matches whatever text the active
  // language gives.
  std::string failure = plat::SystemException("connect", ECONNREFUSED).displayText().str();
  EXPECT_TRUE(log.contains("TCP to " + address + " failed: " + failure));
  // Runs the loop 50 ms longer so that a second, late report would show up in the count.
  testsupport::runFor(manager, 50);
  EXPECT_EQ(1, result.reports);
}

TEST_F(TcpTest, DestroyingAConnectorWhileItResolvesIsHarmless) {
  Listener listener;
  std::unique_ptr<io::TcpConnector> early(new io::TcpConnector("localhost", listener.port));
  Result unused;
  early->start(&unused);
  // The connector is destroyed while its resolution may still be running; a second connector to
  // the same port must still succeed.
  early.reset();
  Result result;
  io::TcpConnector later("localhost", listener.port);
  later.start(&result);
  ASSERT_TRUE(runUntil(manager, [&] { return result.reports > 0; }));
  EXPECT_NE(nullptr, result.io) << result.error;
  testsupport::runFor(manager, 50);
  // The destroyed connector's callback must never have been called.
  EXPECT_EQ(0, unused.reports);
}

TEST_F(TcpTest, ABracketedIpv6HostIsUsedWithoutBrackets) {
  Listener listener(AF_INET6);
  if (listener.fd < 0) GTEST_SKIP() << "::1 cannot be bound on this machine";
  io::TcpConnector connector("[::1]", listener.port);
  // The constructor removes the brackets before any resolution.
  EXPECT_STREQ("::1", connector.host());
  Result result;
  connector.start(&result);
  ASSERT_TRUE(runUntil(manager, [&] { return result.reports > 0; }));
  ASSERT_NE(nullptr, result.io) << result.error;
  EXPECT_EQ("::1::" + std::to_string(listener.port) + " (TCP)", result.io->displayName().str());
  EXPECT_TRUE(result.io->hasProperty(io::Io::SecureTransport));
}

TEST_F(TcpTest, SynchronousConnectReturnsAConnectionOrThrows) {
  Listener listener;
  io::TcpConnector good("127.0.0.1", listener.port);
  // connect() blocks until the connection is made and returns it; nothing here runs the manager.
  io::Io* io = good.connect();
  EXPECT_TRUE(dynamic_cast<io::TcpIo*>(io));
  EXPECT_TRUE(io->hasProperty(io::Io::SecureTransport));
  io->shutdown(false, false);

  io::TcpConnector refused("127.0.0.1", closedPort());
  try {
    refused.connect();
    FAIL();
  } catch (plat::SystemException& e) {
    EXPECT_EQ(ECONNREFUSED, e.errorNumber());
  }
  // The third argument selects the endpoint-splitting constructor: the ":8443" in the text wins
  // over the default 443.
  io::TcpConnector split("127.0.0.1:8443", 443, true);
  EXPECT_EQ(8443, split.port());
  EXPECT_STREQ("Direct TCP", split.getMethod().str());
}

TEST(TcpErrorText, ConnectAndConnectionErrorsHaveTheirOwnTables) {
  // Sets English so the error texts compare against the English strings.
  loc::LocaleSetter english("en");
  struct Case {
    int error;
    const char* connect;
    const char* open;
  } cases[] = {
      {ECONNREFUSED, "The connection was refused by the computer", nullptr},
      {ECONNABORTED, "The connection was refused during establishment", nullptr},
      {EHOSTUNREACH, "No route to the host is known", "No route to the host is known"},
      {ETIMEDOUT, "Timed out waiting for a response from the computer",
       "Timed out waiting for a response from the computer"},
      {ECONNRESET, nullptr, "The connection was closed remotely"},
      {EPIPE, nullptr, "The connection was closed remotely"},
      {ENOENT, nullptr, nullptr},
  };
  // Each error is looked up in both tables; a null expected value means that table has no text for
  // it, as for ENOENT in both.
  for (const Case& c : cases) {
    const char* connect = io::tcpConnectErrorText(c.error);
    const char* open = io::tcpConnectionErrorText(c.error);
    EXPECT_STREQ(c.connect, connect) << c.error;
    EXPECT_STREQ(c.open, open) << c.error;
  }
}

}  // namespace
