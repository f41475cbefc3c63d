// The per-thread fd manager and its select loop, over real socket pairs.
#include "tqcore/base/io/FdSelectManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

struct SocketPair {
  SocketPair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds)); }
  ~SocketPair() {
    close(fds[0]);
    close(fds[1]);
  }
  // Writes one byte to the given end, so the other end becomes readable.
  void send(int end) { EXPECT_EQ(1, write(fds[end], "x", 1)); }
  int fds[2];
};

// Records its calls as "<name>.read", "<name>.write", "<name>.gone" and
// runs optional actions inside them. The descriptor belongs to the test.
struct Handler : io::FdHandler {
  Handler(std::vector<std::string>& log, std::string name, int fd)
      : io::FdHandler(fd, false), log(log), name(std::move(name)) {}
  void fdReadable() override {
    log.push_back(name + ".read");
    if (onRead) onRead();
  }
  void fdWritable() override {
    log.push_back(name + ".write");
    if (onWrite) onWrite();
  }
  void fdManagerGone() override {
    log.push_back(name + ".gone");
    if (onGone) onGone();
  }
  std::vector<std::string>& log;
  std::string name;
  std::function<void()> onRead, onWrite, onGone;
};

struct TimerOwner : plat::Timer::Callback {
  explicit TimerOwner(std::vector<std::string>& log) : log(log) {}
  bool handleTimeout(plat::Timer*) override {
    log.push_back("timer");
    return false;
  }
  std::vector<std::string>& log;
  plat::Timer timer{this};
};

typedef std::vector<std::string> Log;

TEST(FdSelectManager, WaitEndsAtTheEarliestTimerAndRunsIt) {
  io::FdSelectManager mgr;
  Log log;
  TimerOwner t(log);
  t.timer.start(50);
  Clock::time_point start = Clock::now();
  // Nothing is watched and there is no limit, so only the 50 ms timer can end the wait; true
  // because the wait was timer-bound.
  EXPECT_TRUE(mgr.processEvents(-1));
  long waited = msSince(start);
  EXPECT_GE(waited, 50);
  EXPECT_LT(waited, 5000);  // the real-time check of this loop; generous
  EXPECT_EQ(log, Log{"timer"});
}

TEST(FdSelectManager, TimeoutWithNothingReadyAnswersFalse) {
  io::FdSelectManager mgr;
  Clock::time_point start = Clock::now();
  // No timer and nothing watched: select returns 0 and the pass answers false.
  EXPECT_FALSE(mgr.processEvents(0));
  EXPECT_LT(msSince(start), 5000);  // no wait; generous for a busy machine
  EXPECT_FALSE(mgr.processEvents(30));
  EXPECT_GE(msSince(start), 30);
  // A timer later than the time-out does not bind the pass.
  Log log;
  TimerOwner t(log);
  t.timer.start(5000);
  // 10 is below 5000, so the time-out stands, the pass answers false and the timer stays pending.
  EXPECT_FALSE(mgr.processEvents(10));
  EXPECT_TRUE(log.empty());
}

TEST(FdSelectManager, PassServesTimersThenReadersThenWriters) {
  io::FdSelectManager mgr;
  SocketPair pair;
  Log log;
  Handler h(log, "h", pair.fds[0]);
  TimerOwner t(log);
  mgr.registerHandler(&h, true);
  // A connected socket end with buffer space is writable, so once the peer sends, select reports
  // both read and write.
  mgr.setInterest(&h, true, true, false, false, false);
  pair.send(1);
  t.timer.start(0);
  EXPECT_TRUE(mgr.processEvents(1000));
  // The order comes from dispatch: processTimers, then the read queue, then the write queue.
  EXPECT_EQ(log, (Log{"timer", "h.read", "h.write"}));
  mgr.registerHandler(&h, false);
}

TEST(FdSelectManager, HandlerThatUnregistersWhileReadingIsNotToldItMayWrite) {
  io::FdSelectManager mgr;
  SocketPair pair;
  Log log;
  Handler h(log, "h", pair.fds[0]);
  // Unregistering inside fdReadable removes h from pendingWrite_ before the write queue is served.
  h.onRead = [&] { mgr.registerHandler(&h, false); };
  mgr.registerHandler(&h, true);
  mgr.setInterest(&h, true, true, false, false, false);
  pair.send(1);
  EXPECT_TRUE(mgr.processEvents(1000));
  EXPECT_EQ(log, Log{"h.read"});
  // Its descriptor is no longer watched either.
  EXPECT_FALSE(mgr.processEvents(0));
  EXPECT_EQ(log, Log{"h.read"});
}

TEST(FdSelectManager, QueuesHoldEachHandlerOnceAndLosingInterestEmptiesThem) {
  io::FdSelectManager mgr;
  Log log;
  Handler a(log, "a", -1), b(log, "b", -1);
  mgr.registerHandler(&a, true);
  mgr.registerHandler(&b, true);
  mgr.queueRead(&a);
  mgr.queueRead(&a);
  mgr.queueWrite(&b);
  mgr.queueWrite(&a);
  // Takes a off pendingWrite_, so only b's write remains queued.
  mgr.setInterest(&a, true, false, false, false, false);  // a no longer wants to write
  // Queued during the pass: served in the next one.
  a.onRead = [&] { mgr.queueRead(&b); };
  mgr.dispatch();
  // a is read once despite two queueRead calls; the b.read queued inside a's read waits for the
  // next pass.
  EXPECT_EQ(log, (Log{"a.read", "b.write"}));
  mgr.unqueueWrite(&b);
  mgr.queueWrite(&b);
  // Queueing and then unqueueing leaves nothing, so the next pass serves only b.read.
  mgr.unqueueWrite(&b);
  mgr.dispatch();
  EXPECT_EQ(log, (Log{"a.read", "b.write", "b.read"}));
  mgr.registerHandler(&a, false);
  mgr.registerHandler(&b, false);
}

TEST(FdSelectManager, WakeMakesTheNextWaitReturnAtOnce) {
  io::FdSelectManager mgr;
  Log log;
  Handler h(log, "h", -1);
  mgr.registerHandler(&h, true);
  mgr.queueRead(&h);
  // Nothing is watched and no other timer runs, so without wake the unlimited wait would block;
  // the 0 ms wake timer ends it at once.
  mgr.wake();
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(mgr.processEvents(-1));
  EXPECT_LT(msSince(start), 500);
  EXPECT_EQ(log, Log{"h.read"});
  mgr.registerHandler(&h, false);
}

TEST(FdSelectManager, HandlersCutOffByAnExceptionAreServedInTheNextPass) {
  io::FdSelectManager mgr;
  Log log;
  Handler a(log, "a", -1), b(log, "b", -1);
  a.onRead = [] { throw std::runtime_error("a failed"); };
  b.onRead = [] { throw std::runtime_error("b failed"); };
  mgr.registerHandler(&a, true);
  mgr.registerHandler(&b, true);
  mgr.queueRead(&a);
  mgr.queueRead(&b);
  // The read queue is served from the back of the pointer-sorted list, so which of a and b runs
  // first depends on their addresses. The first one throws and the other stays in runningRead_.
  EXPECT_THROW(mgr.dispatch(), std::runtime_error);
  EXPECT_EQ(log.size(), 1u);
  // dispatch restarted the wake timer, so the unlimited wait returns at once and the remaining
  // handler throws in turn.
  EXPECT_THROW(mgr.processEvents(-1), std::runtime_error);  // woken, not blocked
  EXPECT_EQ(log.size(), 2u);
  EXPECT_NE(log[0], log[1]);
  // Both have run and the queues are empty: nothing is called.
  mgr.dispatch();
  EXPECT_EQ(log.size(), 2u);
  mgr.registerHandler(&a, false);
  mgr.registerHandler(&b, false);
}

// A timer that throws ends the pass before the queued readers; they must
// not wait for a descriptor event or another timer to be served.
TEST(FdSelectManager, ReadersQueuedBeforeAThrowingTimerAreServedWithoutWaiting) {
  struct Thrower : plat::Timer::Callback {
    bool handleTimeout(plat::Timer*) override { throw std::runtime_error("timer failed"); }
    plat::Timer timer{this};
  };
  io::FdSelectManager mgr;
  Log log;
  Handler h(log, "h", -1);
  Thrower thrower;
  mgr.registerHandler(&h, true);
  mgr.queueRead(&h);
  mgr.wake();
  thrower.timer.start(0);
  // The zero timer throws inside processTimers before any reader is served, so h stays queued.
  EXPECT_THROW(mgr.processEvents(-1), std::runtime_error);
  EXPECT_TRUE(log.empty());
  Clock::time_point start = Clock::now();
  // The wake restarted by dispatch's catch ends this wait at once and h is read; true because the
  // wait was timer-bound.
  EXPECT_TRUE(mgr.processEvents(3000));
  EXPECT_LT(msSince(start), 1000);
  EXPECT_EQ(log, Log{"h.read"});
  mgr.registerHandler(&h, false);
}

TEST(FdSelectManager, DescriptorsFrom1024OnAreNeverReported) {
  SocketPair pair;
  // Duplicates the watched end to the lowest free number at or above 1024; this fails where the
  // descriptor limit is lower.
  int high = fcntl(pair.fds[0], F_DUPFD_CLOEXEC, 1024);
  if (high < 0)
    GTEST_SKIP() << "no descriptor above 1023 allowed here";
  {
    io::FdSelectManager mgr;
    Log log;
    Handler h(log, "h", high);
    mgr.registerHandler(&h, true);
    mgr.setInterest(&h, true, true, false, false, false);
    pair.send(1);
    // Data is waiting on the duplicate, but fillSet skips it, so the 20 ms wait runs out and the
    // pass answers false.
    EXPECT_FALSE(mgr.processEvents(20));
    EXPECT_TRUE(log.empty());
    mgr.registerHandler(&h, false);
  }
  close(high);
}

TEST(FdManager, DestructionTellsEachRegisteredHandlerOnce) {
  Log log;
  Handler a(log, "a", -1), b(log, "b", -1), c(log, "c", -1);
  {
    io::FdSelectManager mgr;
    mgr.registerHandler(&a, true);
    mgr.registerHandler(&b, true);
    // The second registration changes nothing, and c leaves before the end, so only a and b are
    // told.
    mgr.registerHandler(&b, true);
    mgr.registerHandler(&c, true);
    mgr.registerHandler(&c, false);
    mgr.setInterest(&a, true, false, false, false, false);
    // A handler that unregisters on the news is not told twice.
    a.onGone = [&] { mgr.registerHandler(&a, false); };
  }
  // Sorted because destruction pops handlers_ from the back, an order set by addresses.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Log{"a.gone", "b.gone"}));
  // This test's manager was the thread's first, so its destruction restores null.
  EXPECT_EQ(io::FdManager::current(), nullptr);
}

TEST(FdManager, NestedManagerServesTheThreadUntilItGoes) {
  EXPECT_EQ(io::FdManager::current(), nullptr);
  io::FdSelectManager outer;
  Log log;
  TimerOwner t(log);
  {
    // Nested, since the outer manager already built the thread's timer manager.
    io::FdSelectManager inner(true);
    EXPECT_EQ(io::FdManager::current(), &inner);
    t.timer.start(0);
    EXPECT_TRUE(inner.processEvents(100));
    EXPECT_EQ(log, Log{"timer"});
    // Restarted but never run: destroying the inner manager's timer manager stops it, as isStarted
    // confirms below.
    t.timer.start(0);
  }
  EXPECT_EQ(io::FdManager::current(), &outer);
  EXPECT_FALSE(t.timer.isStarted());
}

TEST(FdManager, HandlerClosesItsOwnDescriptor) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  Log log;
  {
    Handler owning(log, "o", fds[0]);
    owning.ownsFd = true;
  }
  // F_GETFD fails on a closed descriptor: the owning handler's destruction closed fds[0] and left
  // fds[1] open.
  EXPECT_EQ(-1, fcntl(fds[0], F_GETFD));
  EXPECT_NE(-1, fcntl(fds[1], F_GETFD));
  close(fds[1]);
}

}  // namespace
