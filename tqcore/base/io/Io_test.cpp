// The connection interface: property transfer, wrappers and the connector
// base, over descriptor connections on socket pairs.
#include "tqcore/base/io/Io.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

// Exercises the connection classes over real socket pairs, with an FdSelectManager that each test
// creates before any connection. Recorder logs readable and shutdown events under the connection's
// display name, and Pair gives an FdIo on one end while the test keeps the other. Connector is a
// minimal IoConnectorBase that connects at once; Connected records what it receives. The tests
// never delete a connection. Each one is shut down, the loop runs a few rounds, and the connection
// then removes itself; a leak checker would report any that remained.
struct Recorder : io::IoHandler {
  void ioReadable(io::Io& io) override { events.push_back("readable:" + std::string(io.displayName().str())); }
  void ioWritable(io::Io&) override {}
  void ioShutdown(io::Io& io) override { events.push_back("shutdown:" + std::string(io.displayName().str())); }
  std::vector<std::string> events;
};

// An FdIo over one end of a socket pair; the test keeps the other end.
struct Pair {
  // os::makeSocketPair fills fds with two connected ends; the FdIo takes fds[0], and the test
  // reads and writes fds[1] directly.
  Pair() {
    int fds[2];
    os::makeSocketPair(fds);
    io = new io::FdIo(fds[0]);
    peer = fds[1];
  }
  // Only the peer end is closed here; the FdIo and its descriptor go away through the FdIo's own
  // shutdown, which every test calls.
  ~Pair() { close(peer); }
  io::FdIo* io;
  int peer;
};

TEST(Io, PropertiesTravelAsACountAndShortStrings) {
  io::FdSelectManager manager;
  Pair pair;
  pair.io->setProperty(io::Io::SecureTransport);
  pair.io->setProperty(io::Io::Incoming);
  rdr::MemOutStream out;
  pair.io->writeProperties(out);
  // A count byte (2), then each name after its length byte: 8 for "incoming" and 15 for
  // "secureTransport". Incoming comes first even though it was set second.
  const std::string expected = std::string("\x02\x08incoming\x0fsecureTransport");
  ASSERT_EQ(int(expected.size()), out.length());
  EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(out.data()), expected.size()));

  Pair other;
  rdr::MemInStream in(out.data(), out.length());
  // Reading the stream into a second connection must give back the same property set.
  other.io->readProperties(in);
  EXPECT_EQ(pair.io->getProperties(), other.io->getProperties());
  pair.io->shutdown(false, false);
  other.io->shutdown(false, false);
}

TEST(Io, NamedIoReplacesOnlyTheNamesItWasGiven) {
  io::FdSelectManager manager;
  Pair pair, other;
  // Only the non-null arguments replace the wrapped connection's names; null ones keep the wrapped
  // values, which for an FdIo on a socket pair are empty endpoints.
  io::NamedIo* named = new io::NamedIo(pair.io, nullptr, "10.0.0.1", "target::443", nullptr);
  EXPECT_STREQ("target::443", named->displayName().str());
  EXPECT_STREQ("10.0.0.1", named->peerAddress().str());
  EXPECT_STREQ("", named->peerEndpoint().str());  // the wrapped connection's
  EXPECT_STREQ("", named->resolvedPeerEndpoint().str());
  io::NamedIo* withEndpoint = new io::NamedIo(other.io, "host::5900", nullptr, nullptr, nullptr);
  EXPECT_STREQ("host::5900", withEndpoint->resolvedPeerEndpoint().str());
  EXPECT_STREQ(other.io->displayName().str(), withEndpoint->displayName().str());
  // The two calls use different flag pairs; the zero-wait rounds afterwards let the loop finish
  // the work each shutdown queued.
  named->shutdown(false, true);
  withEndpoint->shutdown(true, false);
  for (int i = 0; i < 5; ++i)
    manager.processEvents(0);
}

TEST(Io, WrapperShutDownSilentlyDeletesItselfWithoutTellingItsHandler) {
  io::FdSelectManager manager;
  Pair pair;
  Recorder handler;
  io::IoWrapper* wrapper = new io::IoWrapper(pair.io, &handler);
  EXPECT_EQ(pair.io->getInStream(), wrapper->getInStream());
  // With a false second argument the handler hears nothing, unlike shutdown(false, true) in the
  // next test.
  wrapper->shutdown(false, false);
  for (int i = 0; i < 5; ++i)
    manager.processEvents(0);
  EXPECT_TRUE(handler.events.empty());
  // ASan reports a leak if the wrapper or the connection were left over.
}

TEST(Io, WrapperPassesEventsOnAsItself) {
  io::FdSelectManager manager;
  Pair pair;
  Recorder handler;
  const std::string name = pair.io->displayName().str();
  io::IoWrapper* wrapper = new io::IoWrapper(pair.io, &handler);
  // One byte written on the peer makes the wrapped end readable; processEvents waits up to 5000
  // for that.
  ASSERT_EQ(1, write(pair.peer, "x", 1));
  manager.processEvents(5000);
  wrapper->shutdown(false, true);
  for (int i = 0; i < 5; ++i)
    manager.processEvents(0);
  // Both events carry the wrapped connection's name, so the handler sees the wrapper under that
  // name.
  EXPECT_EQ((std::vector<std::string>{"readable:" + name, "shutdown:" + name}), handler.events);
}

struct Connector : io::IoConnectorBase {
  void startConnect() override {
    int fds[2];
    os::makeSocketPair(fds);
    peer = fds[1];
    // notifyConnected is called synchronously inside startConnect, yet the listener is reached
    // only when the loop runs, as the test below checks.
    notifyConnected(new io::FdIo(fds[0]));
  }
  void cancel() override {}
  int peer = -1;
};

struct Connected : io::IoConnected {
  void ioConnected(io::IoConnector&, io::Io* io) override { got = io; }
  void ioConnectFailed(io::IoConnector&, const plat::Exception&) override {}
  io::Io* got = nullptr;
};

TEST(IoConnector, ConnectsFromTheLoopAndShutsDownWhenNobodyListens) {
  io::FdSelectManager manager;
  Connector connector;
  Connected connected;
  connector.start(&connected);
  EXPECT_EQ(nullptr, connected.got);  // never inside start
  manager.processEvents(0);
  ASSERT_NE(nullptr, connected.got);
  connected.got->shutdown(false, false);
  close(connector.peer);

  Connector orphan;
  // With no listener, the base shuts the new connection down, so the peer end reads end-of-file (0
  // bytes) instead of blocking.
  orphan.start(nullptr);
  manager.processEvents(0);  // the connection is shut down, not leaked
  char c;
  EXPECT_EQ(0, read(orphan.peer, &c, 1));
  close(orphan.peer);

  // After start, a direct connect call throws, and with no override getMethod gives the default
  // text.
  EXPECT_THROW(orphan.connect(), plat::Exception);
  EXPECT_STREQ("<unknown method>", orphan.getMethod().str());
}

}  // namespace
