// The run-loop fd manager on the CoreFoundation run loop: socket records,
// connect errors, the one run-loop timer for all plat::Timers, modes and
// threads, over real socket pairs and loopback sockets.
#include "tqcore/base/io/IoRunLoopManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CoreFoundation/CFDate.h"
#include "testsupport/Loopback.h"
#include "tqcore/base/plat/Time.h"

namespace {

using Clock = std::chrono::steady_clock;
typedef std::vector<std::string> Log;

// Elapsed real seconds on the steady clock, used for runUntil's 5 s bound and the timer's measured
// delay.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One clock, moved on by the test only, for both the run loop and the plat
// timers; installed for the life of the object.
struct FakeClocks {
  // Static, so that the lambdas given to both overrides, which capture nothing, can read it.
  static CFAbsoluteTime now;
  explicit FakeClocks(CFAbsoluteTime start) {
    now = start;
    CFStandInSetClockOverride([] { return now; });
    // Derives monotonic ticks from the same seconds and reports no clock jump: now = 1000.3 gives
    // llround(1000300.0) = 1000300 ms times TicksPerMs.
    plat::setMonotonicClockOverride([](int64_t, bool* jumped) {
      if (jumped) *jumped = false;
      return int64_t(std::llround(now * 1000.0)) * plat::TicksPerMs;
    });
  }
  ~FakeClocks() {
    // Clears both overrides so that later tests run on the real clocks.
    CFStandInSetClockOverride(nullptr);
    plat::setMonotonicClockOverride(nullptr);
  }
  void advance(double seconds) { now += seconds; }
};
CFAbsoluteTime FakeClocks::now = 0;

struct SocketPair {
  // Both ends are closed by the destructor; send writes one byte to the given end so that the
  // other end becomes readable.
  SocketPair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)); }
  ~SocketPair() {
    close(fds[0]);
    close(fds[1]);
  }
  void send(int end) { EXPECT_EQ(1, write(fds[end], "x", 1)); }
  int fds[2];
};

bool isOpen(int fd) {
  // F_GETFD fails once the descriptor is closed; the tests use this to show the manager leaves a
  // handler's descriptor open.
  return fcntl(fd, F_GETFD) != -1;
}

// The manager with its records, timer and re-arming in view.
struct Probe : io::IoRunLoopManager {
  void rearmTimer(int ms) override {
    // Counts calls before forwarding them; the timer tests expect zero, so the timer changes they
    // make are carried without this method.
    fallbackRearms++;
    IoRunLoopManager::rearmTimer(ms);
  }
  // The call-back types of the handler's record, -1 when it has none.
  long typesOf(io::FdHandler* h) {
    auto it = socks.find(h);
    // -1 when the handler has no record, otherwise the call-back types the manager believes
    // enabled.
    return it == socks.end() ? -1 : long(it->second->callBackTypes);
  }
  // socks.at throws when the handler has no record.
  CFSocketRef socketOf(io::FdHandler* h) { return socks.at(h)->socket; }
  // Seconds from now until the run-loop timer's next firing.
  double secondsToFire() { return fireDate() - CFAbsoluteTimeGetCurrent(); }
  CFAbsoluteTime fireDate() { return CFRunLoopTimerGetNextFireDate(timer); }
  int fallbackRearms = 0;
};

// Records its calls in a log; reads what arrives so that a readable
// descriptor quietens; the descriptor belongs to the test.
struct Handler : io::FdHandler {
  Handler(Log& log, std::string name, int fd)
      : io::FdHandler(fd, false), log(log), name(std::move(name)) {}
  void fdReadable() override {
    char buf[16];
    // Reads up to 16 bytes so that one byte per send quietens the descriptor; n of 0 or less is
    // logged as "-eof".
    ssize_t n = read(fd, buf, sizeof buf);
    log.push_back(name + ".read" + (n > 0 ? "" : "-eof"));
    if (onRead) onRead();
  }
  void fdWritable() override {
    log.push_back(name + ".write");
    if (onWrite) onWrite();
  }
  void fdConnectError(int error) override {
    // Logged as the name, then ".error", then the errno value, compared against ECONNREFUSED in
    // the connect test.
    log.push_back(name + ".error" + std::to_string(error));
    if (onError) onError();
  }
  // Called by the manager's destructor for handlers still registered with it.
  void fdManagerGone() override { log.push_back(name + ".gone"); }
  Log& log;
  std::string name;
  std::function<void()> onRead, onWrite, onError;
};

struct TimerOwner : plat::Timer::Callback {
  explicit TimerOwner(Log& log, std::string name = "timer") : log(log), name(std::move(name)) {}
  bool handleTimeout(plat::Timer*) override {
    log.push_back(name);
    if (action) action();
    return false;
  }
  Log& log;
  std::string name;
  std::function<void()> action;
  // Declared last, so the timer is destroyed before the log, name and action it would use.
  plat::Timer timer{this};
};

// Runs the current loop in mode until done() or a few seconds have gone.
bool runUntil(const std::function<bool()>& done, CFRunLoopMode mode = kCFRunLoopDefaultMode) {
  Clock::time_point start = Clock::now();
  while (!done()) {
    if (secondsSince(start) > 5)
      return false;
    // Runs in 0.05 s slices that return after one handled source, so done() is checked after every
    // event; after 5 s the loop gives up and returns false.
    CFRunLoopRunInMode(mode, 0.05, true);
  }
  return true;
}

TEST(IoRunLoopManager, InterestBecomesSocketCallBackTypes) {
  struct Case {
    bool read, write, accept, connecting;
    long types;  // -1: no record
  } cases[] = {
      {true, false, false, false, kCFSocketReadCallBack},
      {false, false, true, false, kCFSocketReadCallBack},
      {true, true, false, false, kCFSocketReadCallBack | kCFSocketWriteCallBack},
      {false, true, false, false, kCFSocketWriteCallBack},
      {false, true, false, true, kCFSocketConnectCallBack | kCFSocketWriteCallBack},
      {true, false, false, true, kCFSocketReadCallBack},
      {false, false, false, false, -1},
  };
  Probe mgr;
  SocketPair pair;
  Log log;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.read << c.write << c.accept << c.connecting);
    Handler h(log, "h", pair.fds[0]);
    // connecting adds the connect call-back only when write is wanted; accept maps to the read
    // call-back, and no interest at all leaves no record (-1).
    h.connecting = c.connecting;
    mgr.registerHandler(&h, true);
    mgr.setInterest(&h, c.read, c.write, false, c.accept, false);
    EXPECT_EQ(mgr.typesOf(&h), c.types);
    // Unregistering removes the record, so the next case starts without one.
    mgr.registerHandler(&h, false);
    EXPECT_EQ(mgr.typesOf(&h), -1);
  }
}

TEST(IoRunLoopManager, HandlerThatWantsNothingLosesItsSocketButKeepsItsDescriptor) {
  SocketPair pair;
  Log log;
  Handler h(log, "h", pair.fds[0]);
  Probe mgr;
  mgr.registerHandler(&h, true);
  mgr.setInterest(&h, true, false, false, false, false);
  CFSocketRef socket = mgr.socketOf(&h);
  // Retained so the socket can still be checked after the manager has released it.
  CFRetain(socket);
  pair.send(1);
  EXPECT_TRUE(runUntil([&] { return !log.empty(); }));
  EXPECT_EQ(log, Log{"h.read"});
  // The read call-back comes back by itself.
  pair.send(1);
  EXPECT_TRUE(runUntil([&] { return log.size() == 2; }));

  // Losing all interest invalidates the socket and drops the record but keeps the descriptor open;
  // the byte sent next wakes nothing, and the loop times out with the log unchanged.
  mgr.setInterest(&h, false, false, false, false, false);
  EXPECT_EQ(mgr.typesOf(&h), -1);
  EXPECT_FALSE(CFSocketIsValid(socket));
  EXPECT_TRUE(isOpen(pair.fds[0]));
  pair.send(1);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true), kCFRunLoopRunTimedOut);
  EXPECT_EQ(log.size(), 2u);
  CFRelease(socket);
  mgr.registerHandler(&h, false);
}

TEST(IoRunLoopManager, RefusedConnectGivesTheErrorThenWritable) {
  struct Case {
    bool leaveOnError;
    Log expected;
  } cases[] = {
      {false, {"c.error" + std::to_string(ECONNREFUSED), "c.write"}},
      // A handler that gives up on hearing the error is not called again.
      {true, {"c.error" + std::to_string(ECONNREFUSED)}},
  };
  Probe mgr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaveOnError);
    // Starts a non-blocking connect to an unused loopback port; when the refusal comes at once, fd
    // is negative and the case is skipped.
    int fd = testsupport::startConnectToLoopback(testsupport::unusedLoopbackPort());
    if (fd < 0)
      GTEST_SKIP() << "connect refused at once";
    Log log;
    Handler h(log, "c", fd);
    h.connecting = true;
    // On writable the handler stops connecting and drops all interest, so the write call-back is
    // not delivered again and again.
    h.onWrite = [&] {
      h.connecting = false;
      mgr.setInterest(&h, false, false, false, false, false);
    };
    if (c.leaveOnError)
      h.onError = [&] { mgr.registerHandler(&h, false); };
    mgr.registerHandler(&h, true);
    mgr.setInterest(&h, false, true, false, false, false);
    EXPECT_EQ(mgr.typesOf(&h), kCFSocketConnectCallBack | kCFSocketWriteCallBack);
    EXPECT_TRUE(runUntil([&] { return log.size() == c.expected.size(); }));
    // One more 0.05 s pass to catch any call beyond the expected ones.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
    EXPECT_EQ(log, c.expected);
    mgr.registerHandler(&h, false);
    close(fd);
  }
}

TEST(IoRunLoopManager, OneRunLoopTimerServesThePlatTimers) {
  Probe mgr;
  Log log;
  TimerOwner t(log);
  t.timer.start(200);
  // The real-time check of this loop: bounds generous for a busy machine.
  EXPECT_GT(mgr.secondsToFire(), 0.0);
  EXPECT_LE(mgr.secondsToFire(), 0.201);
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(runUntil([&] { return !log.empty(); }));
  double took = secondsSince(start);
  EXPECT_GE(took, 0.19);
  EXPECT_LT(took, 5.0);
  // No timer left: the run-loop timer stays quiet for the next second.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunTimedOut);
  EXPECT_EQ(log, Log{"timer"});
  EXPECT_EQ(mgr.fallbackRearms, 0);
}

TEST(IoRunLoopManager, TimerStartedDuringADispatchKeepsItsFireDate) {
  FakeClocks clock(1000);
  Probe mgr;
  Log log;
  TimerOwner first(log, "first"), second(log, "second");
  CFAbsoluteTime startedAt = 0;
  first.action = [&] {
    startedAt = CFAbsoluteTimeGetCurrent();
    second.timer.start(300);
  };
  // A zero-delay timer fires in a zero-length pass; its action starts second for 300 ms, and the
  // fire date must stay exactly startedAt + 0.3 once the dispatch is over.
  first.timer.start(0);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  EXPECT_EQ(log, Log{"first"});
  EXPECT_NEAR(mgr.fireDate() - startedAt, 0.3, 1e-6);
  EXPECT_EQ(mgr.fallbackRearms, 0);
  // At 0.299 s the second timer must not fire; at 0.301 s it does.
  clock.advance(0.299);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  EXPECT_EQ(log, Log{"first"}) << "not before its date";
  clock.advance(0.002);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  EXPECT_EQ(log, (Log{"first", "second"}));
}

TEST(IoRunLoopManager, TimersCutOffByAnExceptionStillFire) {
  Probe mgr;
  Log log;
  TimerOwner a(log, "a"), b(log, "b");
  a.action = [] { throw std::runtime_error("a failed"); };
  b.action = [] { throw std::runtime_error("b failed"); };
  a.timer.start(0);
  b.timer.start(0);
  // Each thrown exception leaves the run loop after one timer; b, cut off by a's exception, still
  // fires on the next run.
  EXPECT_THROW(runUntil([] { return false; }), std::runtime_error);
  EXPECT_EQ(log, Log{"a"});
  EXPECT_THROW(runUntil([] { return false; }), std::runtime_error);
  EXPECT_EQ(log, (Log{"a", "b"}));
}

TEST(IoRunLoopManager, SecondModeServesSocketsMadeBeforeAndAfter) {
  CFStringRef modal = CFSTR("tq.test.modal");
  SocketPair one, two;
  Log log;
  Handler before(log, "before", one.fds[0]), after(log, "after", two.fds[0]);
  {
    Probe mgr;
    mgr.registerHandler(&before, true);
    mgr.registerHandler(&after, true);
    mgr.setInterest(&before, true, false, false, false, false);
    // The mode is added between the two setInterest calls, so before's source exists when the mode
    // is added and after's is made later.
    mgr.addMode(modal);
    mgr.setInterest(&after, true, false, false, false, false);
    for (CFStringRef mode : {modal, kCFRunLoopDefaultMode}) {
      log.clear();
      one.send(1);
      two.send(1);
      EXPECT_TRUE(runUntil([&] { return log.size() == 2; }, mode));
    }
    // Without the modal mode the loop has no source or timer in it, so running it finishes at
    // once.
    mgr.addMode(modal, false);
    EXPECT_EQ(CFRunLoopRunInMode(modal, 0.05, true), kCFRunLoopRunFinished);
    // Cleared so that only the calls made by the manager's destructor remain.
    log.clear();
  }
  // The manager went with both handlers registered.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Log{"after.gone", "before.gone"}));
  EXPECT_TRUE(isOpen(one.fds[0]));
}

TEST(IoRunLoopManager, EachThreadsLoopDeliversOnItsOwnThread) {
  SocketPair pair;
  std::promise<CFRunLoopRef> ready;
  std::thread::id deliveredOn;
  // The worker makes its own manager, so the handler's socket is scheduled on the worker's run
  // loop.
  std::thread worker([&] {
    Probe mgr;
    Log log;
    Handler h(log, "h", pair.fds[0]);
    h.onRead = [&] {
      deliveredOn = std::this_thread::get_id();
      CFRunLoopStop(CFRunLoopGetCurrent());
    };
    mgr.registerHandler(&h, true);
    mgr.setInterest(&h, true, false, false, false, false);
    // Published only after the interest is set, so the main thread sends its byte only when the
    // socket is already scheduled.
    ready.set_value(CFRunLoopGetCurrent());
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, false), kCFRunLoopRunStopped);
    mgr.registerHandler(&h, false);
  });
  CFRunLoopRef workerLoop = ready.get_future().get();
  EXPECT_NE(workerLoop, CFRunLoopGetCurrent());
  pair.send(1);
  std::thread::id workerId = worker.get_id();
  worker.join();
  EXPECT_EQ(deliveredOn, workerId);
}

// The main thread's manager is a function-local static: it goes after the
// thread's own storage, run loop reference included, at exit.
TEST(IoRunLoopManagerDeathTest, StaticManagerOutlivesTheThreadsStorageAtExit) {
  // exit(0) runs the static destructors; mgr is built after h, so it goes first, and the child
  // must still exit with code 0.
  EXPECT_EXIT(
      {
        static SocketPair pair;
        static Log log;
        static Handler h(log, "h", pair.fds[0]);
        static io::IoRunLoopManager mgr;
        mgr.registerHandler(&h, true);
        mgr.setInterest(&h, true, false, false, false, false);
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(IoRunLoopManagerDeathTest, InterestOfAStrangerIsFatal) {
  // setInterest on a handler that is neither registered nor recorded hits the assertion; the
  // pattern escapes the parentheses and the two bars.
  EXPECT_DEATH(
      {
        Probe mgr;
        Log log;
        Handler stranger(log, "s", 0);
        mgr.setInterest(&stranger, true, false, false, false, false);
      },
      "Assertion 'j != handlers.end\\(\\) \\|\\| i != socks.end\\(\\)' failed at tqcore/base/io/IoRunLoopManager:");
}

}  // namespace
