// The connection pool over socket-pair connections made by a test factory;
// the test holds the peer ends.
#include "tqcore/base/io/IoPool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/LoopTest.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/Exception.h"

namespace {

using testsupport::FakeClock;
using testsupport::LogCapture;

// Connections over socket pairs; the peers stay with the test.
struct Peers {
  // Closes every peer end the test still holds; the other end of each pair belongs to the FdIo
  // made for it in make().
  ~Peers() {
    for (int fd : fds) close(fd);
  }
  // Keeps end 1 of a new socket pair as the peer and wraps end 0 in a new FdIo owned by the
  // caller, so the i-th connection made here has its peer at fds[i], and the latest one at
  // fds.back().
  io::Io* make() {
    int pair[2];
    os::makeSocketPair(pair);
    fds.push_back(pair[1]);
    return new io::FdIo(pair[0]);
  }
  // True when the peer of connection i sees the end of the stream.
  bool closed(size_t i) {
    // With MSG_DONTWAIT, a pending byte (1) or no data yet (-1) both count as open; only recv
    // returning 0, an orderly end of stream, counts as closed.
    char c;
    return recv(fds[i], &c, 1, MSG_DONTWAIT) == 0;
  }
  std::vector<int> fds;
};

struct PairConnector : io::IoConnectorBase {
  explicit PairConnector(Peers* peers) : peers(peers) {}
  // Hands a fresh socket-pair connection to notifyConnected as soon as the connect starts; there
  // is no real connect for cancel to stop.
  void startConnect() override { notifyConnected(peers->make()); }
  void cancel() override {}
  Peers* peers;
};

struct Factory : io::IoPool::Factory {
  io::IoConnector* makeConnector(const char* endpoint) override {
    // Records the endpoint before a possible throw, so made counts every call: 1 when a connection
    // was re-used, 2 when a waiting request gave up and made its own.
    made.push_back(endpoint);
    if (fail) throw plat::Exception("no connector");
    return new PairConnector(peers);
  }
  Peers* peers = nullptr;
  std::vector<std::string> made;
  bool fail = false;
};

struct Result : io::IoConnected {
  // request() stops looping as soon as io is set or error is non-empty.
  void ioConnected(io::IoConnector&, io::Io* io_) override { io = io_; }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override { error = e.str(); }
  io::Io* io = nullptr;
  std::string error;
};

struct PoolTest : ::testing::Test {
  PoolTest() { factory.peers = &peers; }
  // Gives back to the pool and then shuts down every connection a test still holds, so the pool's
  // destructor finds nothing active; once a test has reset the pool, no discard is made.
  ~PoolTest() override {
    for (io::Io* io : inUse) {
      if (pool) pool->discardIo(io, "test over");
      io->shutdown(false, false);
    }
  }

  // Starts a request and runs the loop until it has an answer (or a while).
  std::unique_ptr<io::IoPool::PoolConnector> request(Result& result, int waitMs = 2000) {
    // At most five zero-wait loop passes, so a request that has to wait (a second one to a:80
    // while the first is out) returns with neither io nor error.
    std::unique_ptr<io::IoPool::PoolConnector> pc(pool->makeConnector("a:80", waitMs));
    pc->start(&result);
    for (int i = 0; i < 5 && !result.io && result.error.empty(); ++i)
      manager.processEvents(0);
    if (result.io) inUse.push_back(result.io);
    return pc;
  }
  void store(io::Io* io) {
    // Drops io from inUse before storeIo, so the fixture never discards a connection the pool now
    // keeps or has shut down.
    inUse.erase(std::remove(inUse.begin(), inUse.end(), io), inUse.end());
    pool->storeIo("a:80", io);
  }

  io::FdSelectManager manager;
  LogCapture log{"testcap", "IoPool", 110};
  Peers peers;
  Factory factory;
  // At most 2 idle connections per endpoint, each kept 60000 ms; the tests below rely on both
  // numbers. Declared after manager and peers, so it is destroyed before them.
  std::unique_ptr<io::IoPool> pool{new io::IoPool(&factory, 2, 60000)};
  std::vector<io::Io*> inUse;
};

TEST_F(PoolTest, AStoredConnectionIsReused) {
  Result first, second;
  auto pc1 = request(first);
  ASSERT_TRUE(first.io);
  EXPECT_GE(pool->getConnectTime(pc1.get()), 0);
  store(first.io);
  EXPECT_EQ(1, pool->idleCount());

  auto pc2 = request(second);
  EXPECT_EQ(first.io, second.io);
  EXPECT_EQ(1u, factory.made.size());
  // pc2 re-used the stored connection and so has no connect time, the same as a null connector.
  EXPECT_EQ(-1, pool->getConnectTime(pc2.get()));
  EXPECT_EQ(-1, pool->getConnectTime(nullptr));
  EXPECT_TRUE(log.contains("Creating new Io to a:80"));
  EXPECT_TRUE(log.contains("Re-using open Io to a:80"));
  pool->discardIo(second.io, "gone");
  EXPECT_TRUE(log.contains("Discarding Io to a:80 from pool, gone"));
}

TEST_F(PoolTest, AWaitingRequestGetsTheConnectionAtOnceWhenItIsStored) {
  Result first, second;
  auto pc1 = request(first);
  // The first connection is still out, so this request waits and the five passes end with no
  // answer.
  auto pc2 = request(second);
  EXPECT_EQ(nullptr, second.io);
  EXPECT_EQ(1, pool->waitingCount());
  EXPECT_TRUE(log.contains("Waiting to re-use open Io to a:80"));

  store(first.io);
  EXPECT_EQ(first.io, second.io);  // inside storeIo, no loop pass needed
  inUse.push_back(second.io);
  EXPECT_EQ(0, pool->waitingCount());
  EXPECT_EQ(0, pool->idleCount());
  EXPECT_TRUE(log.contains("Immediately re-using open Io to a:80"));
}

TEST_F(PoolTest, AWaitingRequestMakesANewConnectionWhenTheFirstStaysOut) {
  FakeClock clock;
  Result first, second;
  auto pc1 = request(first, 100);
  auto pc2 = request(second, 100);
  ASSERT_EQ(nullptr, second.io);
  // At 99 ms the second request still waits; at 100 ms, its waitMs, it gives up on the first
  // connection and the factory is asked for a second.
  clock.advanceMs(99);
  manager.processEvents(0);
  EXPECT_EQ(nullptr, second.io);
  clock.advanceMs(1);
  // Several passes rather than one, leaving room for the new connection to arrive after the wait
  // timer fires.
  for (int i = 0; i < 3; ++i) manager.processEvents(0);
  ASSERT_NE(nullptr, second.io);
  inUse.push_back(second.io);
  EXPECT_NE(first.io, second.io);
  EXPECT_EQ(2u, factory.made.size());
  EXPECT_TRUE(log.contains("Open Io to a:80 exceeded wait time"));
}

TEST_F(PoolTest, AThirdIdleConnectionIsRefused) {
  // With no requests, each connection goes idle until the limit of 2; the third is refused and
  // shut down, so after a loop pass its peer sees end of stream while peer 0 does not.
  for (int i = 0; i < 3; ++i) pool->storeIo("a:80", peers.make());
  EXPECT_EQ(2, pool->idleCount("a:80"));
  EXPECT_TRUE(log.contains("Not storing Io to a:80 in pool, connection limit reached"));
  manager.processEvents(0);
  EXPECT_FALSE(peers.closed(0));
  EXPECT_TRUE(peers.closed(2));
  // b:80 has its own count, so the pool now holds three idle connections in all.
  pool->storeIo("b:80", peers.make());  // the limit is per endpoint
  EXPECT_EQ(3, pool->idleCount());
}

TEST_F(PoolTest, AConnectionWhosePeerSpokeOrLeftIsNotKept) {
  struct Case {
    bool beforeStore;  // else while idle
    bool closePeer;    // else send a byte
    const char* line;
  } cases[] = {
      {true, false, "Not storing Io to a:80 in pool, extra data sent"},
      {true, true, "Not storing Io to a:80 in pool, end of stream"},
      {false, false, "Removing Io to a:80 from pool"},
      {false, true, "Removing Io to a:80 from pool"},
  };
  for (const Case& c : cases) {
    log.clear();
    io::Io* io = peers.make();
    int peer = peers.fds.back();
    auto poke = [&] {
      // SHUT_WR sends end of stream but leaves the peer descriptor for the Peers destructor to
      // close.
      if (c.closePeer) shutdown(peer, SHUT_WR);
      else EXPECT_EQ(1, write(peer, "x", 1));
    };
    // Data or end of stream before storeIo makes the pool refuse the connection; after it, the
    // idle connection's event makes the pool drop it.
    if (c.beforeStore) poke();
    pool->storeIo("a:80", io);
    if (!c.beforeStore) {
      EXPECT_EQ(1, pool->idleCount());
      poke();
    }
    testsupport::runUntil(manager, [&] { return pool->idleCount() == 0; }, 5);
    EXPECT_EQ(0, pool->idleCount()) << c.line;
    EXPECT_TRUE(log.contains(c.line)) << c.line;
  }
  // One of the end-of-stream cases also logs the error's detail line.
  EXPECT_TRUE(log.contains("  [EndOfStream] End of IO stream"));
}

TEST_F(PoolTest, IdleConnectionsCloseAfterTheirTime) {
  FakeClock clock;
  pool->storeIo("a:80", peers.make());
  // a:80 is stored at 0 ms and b:80 at 30000 ms; at 59999 ms both stay, at 60000 ms a:80 reaches
  // maxIdleMs and goes, and b:80 lasts until 90000 ms.
  clock.advanceMs(30000);
  pool->storeIo("b:80", peers.make());
  clock.advanceMs(29999);
  manager.processEvents(0);
  EXPECT_EQ(2, pool->idleCount());
  clock.advanceMs(1);
  manager.processEvents(0);
  EXPECT_EQ(0, pool->idleCount("a:80"));
  EXPECT_EQ(1, pool->idleCount("b:80"));
  EXPECT_TRUE(log.contains("Removing Io to a:80 from pool, idle time reached"));
  clock.advanceMs(30000);
  manager.processEvents(0);
  EXPECT_EQ(0, pool->idleCount());
}

TEST_F(PoolTest, AFactoryFailureReachesTheCaller) {
  // The factory's exception text reaches ioConnectFailed, and no active record is left behind for
  // the pool's destructor to assert on.
  factory.fail = true;
  Result result;
  auto pc = request(result);
  EXPECT_EQ("no connector", result.error);
  EXPECT_EQ(0, pool->activeCount());
}

TEST_F(PoolTest, DestroyingThePoolClosesIdleConnections) {
  pool->storeIo("a:80", peers.make());
  // Destroying the pool lists the idle endpoint and shuts its connection down; inUse is empty, so
  // the fixture has nothing to discard afterwards.
  pool.reset();
  EXPECT_TRUE(log.contains("Open Ios in pool at shutdown: 1"));
  EXPECT_TRUE(log.contains("  a:80"));
  manager.processEvents(0);
  EXPECT_TRUE(peers.closed(0));
}

}  // namespace
