// Descriptor connections over socket pairs, served by a select loop on the
// test's thread; the peer is the other end of the pair (read by the test or
// by a thread of its own).
#include "tqcore/base/io/FdIo.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/LoopTest.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

using testsupport::runUntil;


struct Handler : io::IoHandler {
  void ioReadable(io::Io& io) override {
    ++readable;
    if (onRead) onRead(io);
  }
  void ioWritable(io::Io& io) override {
    ++writable;
    if (onWrite) onWrite(io);
  }
  void ioShutdown(io::Io&) override { ++shutdowns; }
  int readable = 0, writable = 0, shutdowns = 0;
  std::function<void(io::Io&)> onRead, onWrite;
};

struct Pair {
  Pair() {
    int fds[2];
    os::makeSocketPair(fds);
    local = fds[0];
    peer = fds[1];
  }
  ~Pair() {
    if (peer >= 0) close(peer);
  }
  // The local end's send buffer made as small as the system allows, so
  // that a few KiB fill it.
  void shrinkSendBuffer() {
    int size = 1;
    setsockopt(local, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  }
  int local, peer;
};

// Sets "LazyFlushTimeout" for the test's lifetime.
struct LazyFlush {
  explicit LazyFlush(int seconds) { io::FdIo::lazyFlushTimeout().setInt(seconds, 10); }
  ~LazyFlush() { io::FdIo::lazyFlushTimeout().unset(10, false); }
};

std::string pattern(int n) {
  std::string s(size_t(n), 0);
  for (int i = 0; i < n; ++i) s[size_t(i)] = char('a' + i % 26);
  return s;
}

TEST(FdIo, ANewHandlerIsToldOfInputAlreadyBuffered) {
  io::FdSelectManager manager;
  Pair pair;
  io::FdIo* io = new io::FdIo(pair.local);
  ASSERT_EQ(3, write(pair.peer, "abc", 3));
  // Read one byte without a handler (blocking), leaving two in the buffer.
  EXPECT_EQ('a', io->getInStream()->readU8());
  Handler handler;
  std::string got;
  handler.onRead = [&](io::Io& c) {
    while (c.getInStream()->nUnread() > 0) got += char(c.getInStream()->readU8());
  };
  io->setHandler(&handler);
  manager.processEvents(0);  // no new data: the buffer alone makes it readable
  EXPECT_EQ("bc", got);
  EXPECT_EQ(1, handler.writable);  // told once that it may write
  io->shutdown(false, true);
  EXPECT_TRUE(runUntil(manager, [&] { return handler.shutdowns == 1; }));
}

TEST(FdIo, FlushingShutdownDeliversEveryByteBeforeShutdown) {
  io::FdSelectManager manager;
  Pair pair;
  pair.shrinkSendBuffer();
  const std::string data = pattern(10240);
  std::string received;
  std::thread slowReader([&] {
    char buf[512];
    ssize_t n;
    while ((n = read(pair.peer, buf, sizeof buf)) > 0) {
      received.append(buf, size_t(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  io::FdIo* io = new io::FdIo(pair.local);
  Handler handler;
  io->setHandler(&handler, false);
  io->getOutStream()->writeBytes(data.data(), int(data.size()));
  io->getOutStream()->flush();
  EXPECT_GT(io->getOutStream()->bufferedBytes(), 0);  // the pair is full
  io->shutdown(true, true);
  EXPECT_TRUE(runUntil(manager, [&] { return handler.shutdowns == 1; }));
  slowReader.join();  // ends at end of stream: the descriptor was closed
  EXPECT_EQ(data, received);
}

TEST(FdIo, LazyFlushTimeoutZeroEndsAShutdownTowardsAPeerThatNeverReads) {
  LazyFlush zero(0);
  io::FdSelectManager manager;
  Pair pair;
  pair.shrinkSendBuffer();
  io::FdIo* io = new io::FdIo(pair.local);
  Handler handler;
  io->setHandler(&handler, false);
  const std::string data = pattern(65536);
  io->getOutStream()->writeBytes(data.data(), int(data.size()));
  io->getOutStream()->flush();
  io->shutdown(true, true);
  EXPECT_TRUE(runUntil(manager, [&] { return handler.shutdowns == 1; }));
  // And silently, without a handler to tell.
  Pair second;
  second.shrinkSendBuffer();
  io = new io::FdIo(second.local);
  io->setHandler(&handler, false);
  io->getOutStream()->writeBytes(data.data(), int(data.size()));
  io->getOutStream()->flush();
  io->shutdown(true, false);
  for (int i = 0; i < 10; ++i)
    manager.processEvents(0);
  char c;
  // The descriptor was closed: the peer reads the data and then the end.
  ssize_t total = 0, n;
  char buf[4096];
  while ((n = read(second.peer, buf, sizeof buf)) > 0) total += n;
  EXPECT_EQ(0, n);
  EXPECT_LT(total, 65536);
  (void) c;
  EXPECT_EQ(1, handler.shutdowns);
}

TEST(FdIo, LazyFlushTimeoutZeroMakesTheNextReadFailOnAnOpenConnection) {
  LazyFlush zero(0);
  io::FdSelectManager manager;
  Pair pair;
  pair.shrinkSendBuffer();
  io::FdIo* io = new io::FdIo(pair.local);
  Handler handler;
  const std::string data = pattern(65536);
  bool written = false;
  handler.onWrite = [&](io::Io& c) {
    if (written) return;
    written = true;
    c.getOutStream()->writeBytes(data.data(), int(data.size()));
    c.getOutStream()->flush();
  };
  handler.onRead = [](io::Io& c) { c.getInStream()->readU8(); };
  io->setHandler(&handler);
  // The read fails with the time-out, which shuts the connection down.
  EXPECT_TRUE(runUntil(manager, [&] { return handler.shutdowns == 1; }));
  EXPECT_GE(handler.readable, 1);
}

TEST(FdIo, PeerClosingShutsDownWithTheHandlerTold) {
  io::FdSelectManager manager;
  Pair pair;
  io::FdIo* io = new io::FdIo(pair.local);
  Handler handler;
  handler.onRead = [](io::Io& c) {
    for (;;) c.getInStream()->readU8();  // ends with BlockException or EndOfStream
  };
  io->setHandler(&handler);
  ASSERT_EQ(2, write(pair.peer, "xy", 2));
  manager.processEvents(1000);
  EXPECT_EQ(0, handler.shutdowns);
  close(pair.peer);
  pair.peer = -1;
  EXPECT_TRUE(runUntil(manager, [&] { return handler.shutdowns == 1; }));
}

TEST(FdIo, WithoutAHandlerShutdownIsImmediate) {
  Pair pair;
  // No manager on this thread is needed: nothing is registered.
  io::FdIo* io = new io::FdIo(pair.local);
  io->shutdown(false, false);
  char c;
  EXPECT_EQ(0, read(pair.peer, &c, 1));
}

TEST(FdIo, UnreadInputAndPropertiesSurviveAHandOver) {
  io::FdSelectManager manager;
  Pair first, second;
  io::FdIo* from = new io::FdIo(first.local);
  from->setProperty(io::Io::SecureTransport);
  ASSERT_EQ(4, write(first.peer, "wxyz", 4));
  EXPECT_EQ('w', from->getInStream()->readU8());
  rdr::MemOutStream state;
  from->saveState(state);
  from->shutdown(false, false);

  io::FdIo* to = new io::FdIo(second.local);
  rdr::MemInStream in(state.data(), state.length());
  to->restoreState(in);
  EXPECT_TRUE(to->hasProperty(io::Io::SecureTransport));
  std::string got;
  for (int i = 0; i < 3; ++i) got += char(to->getInStream()->readU8());
  EXPECT_EQ("xyz", got);
  to->shutdown(false, false);
}

TEST(FdIo, ManagerGoingAwayCompletesAShutdownInProgress) {
  Pair pair;
  Handler handler;
  {
    io::FdSelectManager manager;
    io::FdIo* io = new io::FdIo(pair.local);
    io->setHandler(&handler);
    io->shutdown(true, true);
  }
  EXPECT_EQ(1, handler.shutdowns);
}

// A connection whose peer never reads, silently shut down while output is
// still waiting: its last try at the output finds the pair full, and that
// must not register the dying connection again, nor leave a timer behind.
TEST(FdIo, ShutdownWithUnsentOutputLeavesNothingWithEitherManager) {
  const std::string data = pattern(65536);
  for (bool runLoop : {false, true}) {
    SCOPED_TRACE(runLoop ? "run loop" : "select");
    std::unique_ptr<testsupport::WatchedLoop> loop = testsupport::makeWatchedLoop(runLoop);
    Pair pair;
    pair.shrinkSendBuffer();
    io::FdIo* io = new io::FdIo(pair.local);
    Handler handler;
    io->setHandler(&handler, true);
    io->getOutStream()->writeBytes(data.data(), int(data.size()));
    io->getOutStream()->flush();
    ASSERT_GT(io->getOutStream()->bufferedBytes(), 0);
    loop->pass();
    io->shutdown(false, false);
    for (int i = 0; i < 5; ++i) loop->pass();
    EXPECT_EQ(0u, loop->watched());
    EXPECT_LT(plat::TimerManager::current()->msUntilNextTimer(), 0);
    // The descriptor was closed: the peer reads what got through, then the end.
    char buf[4096];
    ssize_t n;
    while ((n = read(pair.peer, buf, sizeof buf)) > 0) {
    }
    EXPECT_EQ(0, n);
    EXPECT_EQ(0, handler.shutdowns);
  }
}

}  // namespace
