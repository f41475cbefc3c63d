/*
 * Exercises the run loop through small helpers. SocketPair gives two connected UNIX stream
 * sockets. Watched and Timer put a CFSocket source or a CFRunLoopTimer on the current thread's
 * loop and route each call-out to a std::function. FakeClock replaces the clock so timer dates
 * move only when a test says so. Each test schedules work, runs the loop with CFRunLoopRunInMode,
 * then checks the result code and the recorded call-outs. Tests that leave lasting state on a loop
 * (added common modes, the readiness descriptor) run on a thread of their own, so they get a fresh
 * loop.
 */
#include "CoreFoundation/CFRunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFoundation/CFSocket.h"
#include "testsupport/Loopback.h"

namespace {

// A socket pair whose ends are closed with the fixture.
struct SocketPair {
  // fd[0] and fd[1] are the connected ends: a byte written at one becomes readable at the other.
  int fd[2];
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
  // Tests declare the pair before any Watched on it, so the Watched objects are destroyed, and
  // their sockets invalidated, before these descriptors close.
  ~SocketPair() {
    close(fd[0]);
    close(fd[1]);
  }
  // Writes one byte at the given end, making the opposite end readable; a failed write ends the
  // calling function through ASSERT.
  void send(int end) { ASSERT_EQ(write(fd[end], "x", 1), 1); }
};

// A CFSocket and its source on the current loop whose call-outs go to a
// std::function; everything is released with the object.
struct Watched {
  // Optional hook, usually set after construction; it runs after the call-back type has been
  // appended to events.
  std::function<void(CFSocketCallBackType, const void*)> onEvent;
  // Every call-back type delivered, in order, so tests can compare exact sequences.
  std::vector<CFSocketCallBackType> events;
  CFSocketRef socket;
  CFRunLoopSourceRef source;

  // types selects the call-backs the CFSocket may deliver; the default common-modes scheduling
  // means the source is also served in kCFRunLoopDefaultMode.
  Watched(int fd, CFOptionFlags types, CFRunLoopMode mode = kCFRunLoopCommonModes) {
    // info is this object, with no retain or release, so the static callout can find it; the
    // destructor invalidates before anything is freed.
    CFSocketContext ctx{0, this, nullptr, nullptr, nullptr};
    socket = CFSocketCreateWithNative(nullptr, fd, types, &callout, &ctx);
    source = CFSocketCreateRunLoopSource(nullptr, socket, 0);
    // Scheduled on the loop of the constructing thread, so a Watched made on a worker thread fires
    // only there.
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, mode);
  }
  ~Watched() {
    // Invalidation comes first so no call-out reaches this object afterwards; as the invalidation
    // test shows, the native descriptor stays open for SocketPair to close.
    CFSocketInvalidate(socket);
    CFRelease(source);
    CFRelease(socket);
  }
  // In these tests data is null for read call-backs; for connect it is a pointer to the SInt32
  // error, or null on success.
  static void callout(CFSocketRef, CFSocketCallBackType type, CFDataRef, const void* data,
                      void* info) {
    auto* self = static_cast<Watched*>(info);
    self->events.push_back(type);
    if (self->onEvent)
      self->onEvent(type, data);
  }
};

// A timer on the current loop calling a std::function.
struct Timer {
  // Runs after fired has been incremented, so inside the hook fired already counts the current
  // firing.
  std::function<void(CFRunLoopTimerRef)> onFire;
  int fired = 0;
  CFRunLoopTimerRef timer;

  // delay is added to CFAbsoluteTimeGetCurrent, which follows a FakeClock when one is installed;
  // an interval of 0 makes a one-shot timer.
  Timer(double delay, double interval, CFRunLoopMode mode = kCFRunLoopCommonModes) {
    CFRunLoopTimerContext ctx{0, this, nullptr, nullptr, nullptr};
    timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + delay, interval, 0, 0,
                                 &callout, &ctx);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, mode);
  }
  ~Timer() {
    // Invalidated before the release, so no call-out reaches this object once it is destroyed.
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  }
  static void callout(CFRunLoopTimerRef t, void* info) {
    auto* self = static_cast<Timer*>(info);
    self->fired++;
    if (self->onFire)
      self->onFire(t);
  }
};

// Elapsed real time, used to check that a run really waited; steady_clock does not follow
// FakeClock.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The stand-in's clock, moved on by the test only; installed for the life
// of the object.
struct FakeClock {
  // Static so that the capture-less lambda below can read it; this allows only one FakeClock at a
  // time.
  static CFAbsoluteTime now;
  explicit FakeClock(CFAbsoluteTime start) {
    now = start;
    // From here CFAbsoluteTimeGetCurrent, and with it every timer due check, reads now; time moves
    // only through advance.
    CFStandInSetClockOverride([] { return now; });
  }
  // Restores the real clock so later tests see real time again.
  ~FakeClock() { CFStandInSetClockOverride(nullptr); }
  void advance(double seconds) { now += seconds; }
};
CFAbsoluteTime FakeClock::now = 0;

TEST(CFRunLoop, EmptyModeFinishesAndIdleRunTimesOut) {
  // An empty default mode and a mode that was never used both return Finished at once, despite the
  // 10 s limit.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunFinished);
  EXPECT_EQ(CFRunLoopRunInMode(CFSTR("neverUsed"), 10, false), kCFRunLoopRunFinished);
  Timer far(100, 0);
  auto start = std::chrono::steady_clock::now();
  // The far timer makes the mode non-empty, so the run waits out its full 0.05 s and times out
  // without firing it.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false), kCFRunLoopRunTimedOut);
  // 0.045 allows 5 ms of tolerance for timing granularity.
  EXPECT_GE(secondsSince(start), 0.045);
  EXPECT_EQ(far.fired, 0);
}

TEST(CFRunLoop, OneLoopPerThread) {
  CFRunLoopRef mine = CFRunLoopGetCurrent();
  EXPECT_EQ(mine, CFRunLoopGetCurrent());
  CFRunLoopRef other = nullptr;
  // The other thread's loop pointer is only compared, never dereferenced, since that loop may be
  // freed as the thread ends.
  std::thread([&] { other = CFRunLoopGetCurrent(); }).join();
  EXPECT_NE(other, mine);
}

TEST(CFRunLoop, ReadCallBackIsReenabledAutomatically) {
  SocketPair pair;
  Watched w(pair.fd[0], kCFSocketReadCallBack);
  // The call-out drains the byte; a byte left unread would keep the socket readable.
  w.onEvent = [&](CFSocketCallBackType, const void* data) {
    EXPECT_EQ(data, nullptr);
    char c;
    EXPECT_EQ(read(pair.fd[0], &c, 1), 1);
  };
  // Each round sends one byte, and one run returns HandledSource after exactly one more call-out,
  // so the read call-back is re-enabled after every delivery.
  for (int i = 1; i <= 3; i++) {
    pair.send(1);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(w.events.size(), size_t(i));
  }
  // Nothing to read: no call-out.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true), kCFRunLoopRunTimedOut);
  EXPECT_EQ(w.events.size(), 3u);

  // Without automatic re-enabling the read call-back is one-shot.
  CFSocketSetSocketFlags(w.socket, 0);
  // Flags 0 turns off automatic re-enabling. Two bytes are sent, the call-out reads one, and the
  // byte left behind still gets no second call-out, so events stays at 4.
  pair.send(1);
  pair.send(1);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true), kCFRunLoopRunTimedOut);
  EXPECT_EQ(w.events.size(), 4u);
  // Re-enabling serves the byte still waiting, which gives the fifth event.
  CFSocketEnableCallBacks(w.socket, kCFSocketReadCallBack);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(w.events.size(), 5u);
}

TEST(CFRunLoop, WriteCallBackIsOneShotAndDisabledTypesAreNotPolled) {
  SocketPair pair;
  Watched w(pair.fd[0], kCFSocketReadCallBack | kCFSocketWriteCallBack);
  // An empty send buffer makes the end writable at once, so only the write call-back fires;
  // nothing is readable yet.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(w.events, std::vector<CFSocketCallBackType>{kCFSocketWriteCallBack});
  // The write call-back is one-shot: the socket is still writable, yet no second call-out comes.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true), kCFRunLoopRunTimedOut);
  // With write enabled and read disabled, the byte sent makes fd[0] readable, but only the write
  // call-back fires.
  CFSocketEnableCallBacks(w.socket, kCFSocketWriteCallBack);
  CFSocketDisableCallBacks(w.socket, kCFSocketReadCallBack);
  pair.send(1);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(w.events, (std::vector<CFSocketCallBackType>{kCFSocketWriteCallBack,
                                                         kCFSocketWriteCallBack}));
}

TEST(CFRunLoop, ConnectToClosedPortReportsTheError) {
  int port = testsupport::unusedLoopbackPort();
  ASSERT_NE(port, 0);
  int fd = testsupport::startConnectToLoopback(port);
  // fd < 0 means the connect failed at once, leaving no pending connect to watch, so the test is
  // skipped and errno is reported.
  if (fd < 0)
    GTEST_SKIP() << "connect failed at once: " << errno;
  int error = -1;
  {
    // Write is requested but disabled straight away, so the connect call-back is the only one that
    // can fire.
    Watched w(fd, kCFSocketConnectCallBack | kCFSocketWriteCallBack);
    CFSocketDisableCallBacks(w.socket, kCFSocketWriteCallBack);
    w.onEvent = [&](CFSocketCallBackType type, const void* data) {
      // A null data pointer is recorded as 0; otherwise the SInt32 it points to is the connect
      // error.
      if (type == kCFSocketConnectCallBack)
        error = data ? *static_cast<const SInt32*>(data) : 0;
    };
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(w.events, std::vector<CFSocketCallBackType>{kCFSocketConnectCallBack});
    // The connect call-back is one-shot.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true), kCFRunLoopRunTimedOut);
  }
  // Checked after the Watched is gone; the test closes fd itself, because invalidation leaves it
  // open.
  EXPECT_EQ(error, ECONNREFUSED);
  close(fd);
}

TEST(CFRunLoop, ConnectSuccessCarriesNullThenWriteFollows) {
  int port = 0;
  // A backlog of 1 is enough for the single connection; port receives the listening port.
  int listener = testsupport::listenOnLoopback(1, &port);
  ASSERT_GE(listener, 0);
  int fd = testsupport::startConnectToLoopback(port);
  ASSERT_GE(fd, 0);
  {
    Watched w(fd, kCFSocketConnectCallBack | kCFSocketWriteCallBack);
    bool sawNull = false;
    // sawNull records whether the connect call-back carried null data, which marks success.
    w.onEvent = [&](CFSocketCallBackType type, const void* data) {
      if (type == kCFSocketConnectCallBack)
        sawNull = data == nullptr;
    };
    // A single run delivers both call-backs of the one source, connect first and write second.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(w.events, (std::vector<CFSocketCallBackType>{kCFSocketConnectCallBack,
                                                           kCFSocketWriteCallBack}));
    EXPECT_TRUE(sawNull);
  }
  close(fd);
  close(listener);
}

TEST(CFRunLoop, InvalidatingKeepsTheDescriptorOpenAndStopsCallBacks) {
  SocketPair pair;
  {
    Watched w(pair.fd[0], kCFSocketReadCallBack);
    // A source scheduled in the common modes is found in the default mode, which is a common one.
    EXPECT_TRUE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), w.source, kCFRunLoopDefaultMode));
    // Invalidating the socket invalidates its source too and removes it from every mode.
    CFSocketInvalidate(w.socket);
    EXPECT_FALSE(CFSocketIsValid(w.socket));
    EXPECT_FALSE(CFRunLoopSourceIsValid(w.source));
    EXPECT_FALSE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), w.source, kCFRunLoopCommonModes));
    pair.send(1);
    // With its only source gone the mode is empty, so the run returns Finished although a byte is
    // waiting.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true), kCFRunLoopRunFinished);
    EXPECT_TRUE(w.events.empty());
  }
  // F_GETFD succeeds, so fd[0] is still open after invalidation and release.
  EXPECT_NE(fcntl(pair.fd[0], F_GETFD), -1);
}

TEST(CFRunLoop, CallOutMayInvalidateAndReleaseItsOwnSocket) {
  SocketPair pair;
  CFSocketRef socket = nullptr;
  CFRunLoopSourceRef source = nullptr;
  // Ctx reaches the handles through pointers, because they are assigned only after sctx has been
  // passed to CFSocketCreateWithNative.
  struct Ctx {
    CFSocketRef* s;
    CFRunLoopSourceRef* src;
    int calls = 0;
  } ctx{&socket, &source};
  CFSocketContext sctx{0, &ctx, nullptr, nullptr, nullptr};
  socket = CFSocketCreateWithNative(
      nullptr, pair.fd[0], kCFSocketReadCallBack,
      [](CFSocketRef, CFSocketCallBackType, CFDataRef, const void*, void* info) {
        auto* c = static_cast<Ctx*>(info);
        c->calls++;
        // The socket and its source are invalidated and released from inside their own call-out,
        // while the loop is still delivering it.
        CFSocketInvalidate(*c->s);
        CFRelease(*c->src);
        CFRelease(*c->s);
      },
      &sctx);
  source = CFSocketCreateRunLoopSource(nullptr, socket, 0);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  pair.send(1);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(ctx.calls, 1);
  // Finished shows that the source has left the mode and that nothing is left for the loop to
  // touch.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true), kCFRunLoopRunFinished);
}

TEST(CFRunLoop, TimersFireInDateOrderThenCreationOrder) {
  // With the fake clock no real time passes; the timers come due only through advance.
  FakeClock clock(1000);
  std::vector<int> order;
  // Read from the fake clock: when is 1000.03.
  CFAbsoluteTime when = CFAbsoluteTimeGetCurrent() + 0.03;
  std::vector<CFRunLoopTimerRef> timers;
  // Made as 0, 1, 2 with 2 due earliest, 0 and 1 at the same date.
  double offsets[] = {0, 0, -0.01};
  // Static, so that the call-out lambda can stay capture-less, as a CFRunLoopTimerCallBack
  // requires.
  static std::vector<int>* sink;
  sink = &order;
  for (intptr_t i = 0; i < 3; i++) {
    // The index itself is the info, with no retain or release.
    CFRunLoopTimerContext ctx{0, reinterpret_cast<void*>(i), nullptr, nullptr, nullptr};
    timers.push_back(CFRunLoopTimerCreate(
        nullptr, when + offsets[i], 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) { sink->push_back(int(intptr_t(info))); }, &ctx));
  }
  // Added in the order 1, 2, 0, so a result of 2, 0, 1 cannot come from the order in which timers
  // were added.
  for (int i : {1, 2, 0})
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timers[i], kCFRunLoopDefaultMode);
  // At 1000 none is due (the earliest is 1000.02), so a run with a time-out of 0 times out.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
  EXPECT_TRUE(order.empty()) << "nothing due yet";
  // At 1000.04 all three are past due. Timer 2 (1000.02) fires first, then 0 and 1, tied at
  // 1000.03, by creation order. After the one-shots end the mode is empty, hence Finished.
  clock.advance(0.04);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunFinished);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
  for (CFRunLoopTimerRef t : timers) {
    EXPECT_FALSE(CFRunLoopTimerIsValid(t));  // one-shot timers end after firing
    // Releases the references the test got from CFRunLoopTimerCreate.
    CFRelease(t);
  }
}

TEST(CFRunLoop, RepeatingTimerSkipsMissedPeriodsAndKeepsDatesSetInItsCallOut) {
  FakeClock clock(1000);
  // Due at once (delay 0), then every 0.05 s.
  Timer t(0, 0.05);
  CFAbsoluteTime first = CFRunLoopTimerGetNextFireDate(t.timer);
  t.onFire = [&](CFRunLoopTimerRef) {
    if (t.fired == 1)
      clock.advance(0.18);  // misses three periods
    // The second call-out sets a date, which is kept in place of the next date on the 0.05 s grid.
    if (t.fired == 2)
      CFRunLoopTimerSetNextFireDate(t.timer, CFAbsoluteTimeGetCurrent() + 0.2);
  };
  // The first run, at 1000, fires the timer, and its call-out moves the clock to 1000.18. first +
  // 0.05, 0.10 and 0.15 are already past, so they are skipped and the next date is first + 0.20.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  ASSERT_EQ(t.fired, 1);
  // The next date is on the original grid, after now: first + 4 * 0.05.
  EXPECT_NEAR(CFRunLoopTimerGetNextFireDate(t.timer), first + 0.2, 1e-6);
  EXPECT_GT(CFRunLoopTimerGetNextFireDate(t.timer), CFAbsoluteTimeGetCurrent());

  // At 1000.201 the timer is due again; its call-out sets now + 0.2 = 1000.401.
  clock.advance(0.021);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  ASSERT_EQ(t.fired, 2);
  CFAbsoluteTime set = CFRunLoopTimerGetNextFireDate(t.timer);
  EXPECT_NEAR(set, CFAbsoluteTimeGetCurrent() + 0.2, 1e-6);  // the date set in the call-out
  // 1000.391 is still short of 1000.401, so the timer does not fire.
  clock.advance(0.19);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  EXPECT_EQ(t.fired, 2) << "not before the date set";
  // 1000.402 passes 1000.401, giving the third firing.
  clock.advance(0.011);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  EXPECT_EQ(t.fired, 3);
}

TEST(CFRunLoop, CommonModesServeTheDefaultAndAddedModes) {
  // A mode once made common stays so for the thread's loop, so the test
  // runs on a thread of its own, whose loop has no added common modes.
  std::thread([] {
    SocketPair pair;
    // common is served in every common mode; other only in the mode named "other".
    Watched common(pair.fd[0], kCFSocketReadCallBack, kCFRunLoopCommonModes);
    Watched other(pair.fd[1], kCFSocketReadCallBack, CFSTR("other"));
    pair.send(0);  // readable at fd[1]
    pair.send(1);  // readable at fd[0]
    common.onEvent = [&](CFSocketCallBackType, const void*) {
      char c;
      EXPECT_EQ(read(pair.fd[0], &c, 1), 1);
    };
    // The default mode serves only the common source; the byte waiting at fd[1] stays unread.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(common.events.size(), 1u);
    EXPECT_TRUE(other.events.empty());

    // "modal" is no common mode yet, so it is empty.
    EXPECT_EQ(CFRunLoopRunInMode(CFSTR("modal"), 0.02, true), kCFRunLoopRunFinished);
    // From here the common source, scheduled before "modal" was made common, is served in "modal"
    // as well.
    CFRunLoopAddCommonMode(CFRunLoopGetCurrent(), CFSTR("modal"));
    pair.send(1);
    EXPECT_EQ(CFRunLoopRunInMode(CFSTR("modal"), 5, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(common.events.size(), 2u);
    EXPECT_TRUE(other.events.empty());

    other.onEvent = [&](CFSocketCallBackType, const void*) {
      char c;
      EXPECT_EQ(read(pair.fd[1], &c, 1), 1);
    };
    // Running in "other" serves its own source, which drains the byte that has waited since the
    // start.
    EXPECT_EQ(CFRunLoopRunInMode(CFSTR("other"), 5, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(other.events.size(), 1u);

    // Removing a source from the common pseudo-mode takes it out of each common mode, including
    // one added later.
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), common.source, kCFRunLoopCommonModes);
    EXPECT_FALSE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), common.source, CFSTR("modal")));
    EXPECT_FALSE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), common.source,
                                         kCFRunLoopDefaultMode));
  }).join();
}

TEST(CFRunLoop, StopEndsTheInnermostRunOnly) {
  std::vector<CFRunLoopRunResult> inner;
  // Due at once; its call-out runs a nested loop.
  Timer outerTimer(0, 0);
  // Due at 0.02 s, while the nested run is active, so its stop ends only that run.
  Timer stopper(0.02, 0);
  stopper.onFire = [](CFRunLoopTimerRef) { CFRunLoopStop(CFRunLoopGetCurrent()); };
  outerTimer.onFire = [&](CFRunLoopTimerRef) {
    // A nested run inside a call-out; the stop ends it, not the outer run.
    inner.push_back(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, false));
  };
  Timer end(0.1, 0);
  end.onFire = [](CFRunLoopTimerRef) { CFRunLoopStop(CFRunLoopGetCurrent()); };
  auto start = std::chrono::steady_clock::now();
  // Returns only when end stops it at about 0.1 s; the elapsed time shows that the earlier stop
  // did not reach this outer run.
  CFRunLoopRun();
  EXPECT_EQ(inner, std::vector<CFRunLoopRunResult>{kCFRunLoopRunStopped});
  EXPECT_EQ(end.fired, 1);
  EXPECT_GE(secondsSince(start), 0.09);
}

TEST(CFRunLoop, StopAndWakeUpFromAnotherThread) {
  // far keeps the mode non-empty, so after first fires the run waits instead of finishing.
  Timer far(1000, 0);
  // The stop comes while the run is under way: after its first timer, as
  // the loop waits for the far one.
  std::atomic<bool> running{false};
  Timer first(0, 0);
  first.onFire = [&](CFRunLoopTimerRef) { running = true; };
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  // The extra reference keeps the loop valid while the stopper thread uses it.
  CFRetain(rl);
  std::thread stopper([rl, &running] {
    while (!running)
      usleep(1000);
    CFRunLoopStop(rl);
    CFRelease(rl);
  });
  auto start = std::chrono::steady_clock::now();
  // With a time-out of 1e10 s only the stop can end this run; the 5 s bound shows the stop also
  // woke the wait.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, false), kCFRunLoopRunStopped);
  EXPECT_LT(secondsSince(start), 5);
  stopper.join();

  // A stop while no run is active ends the next run at once.
  CFRunLoopStop(rl);
  // The stop issued with no run active is kept, so this run returns Stopped at once despite the 10
  // s limit and the far timer.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunStopped);
}

TEST(CFRunLoop, SourcesFireOnlyOnTheirLoopsThread) {
  SocketPair pair;
  std::atomic<bool> ready{false};
  std::thread::id firedOn;
  CFRunLoopRef workerLoop = nullptr;
  std::thread worker([&] {
    workerLoop = CFRunLoopGetCurrent();
    // Retained so the handle stays valid on the main thread after the worker exits; it is released
    // after join.
    CFRetain(workerLoop);
    Watched w(pair.fd[0], kCFSocketReadCallBack, kCFRunLoopDefaultMode);
    w.onEvent = [&](CFSocketCallBackType, const void*) {
      firedOn = std::this_thread::get_id();
      CFRunLoopStop(CFRunLoopGetCurrent());
    };
    // Set once the source is scheduled; the byte may arrive before CFRunLoopRun starts, since a
    // readable socket stays readable until it is read.
    ready = true;
    CFRunLoopRun();
  });
  while (!ready)
    usleep(1000);
  // This thread's loop has nothing of the worker's.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false), kCFRunLoopRunFinished);
  pair.send(1);
  // The worker's call-out stops its own loop, so join returns once the byte has been served there.
  worker.join();
  EXPECT_NE(firedOn, std::this_thread::get_id());
  // A default-constructed id would mean the call-out never ran.
  EXPECT_NE(firedOn, std::thread::id());
  CFRelease(workerLoop);
}

// Whether fd polls readable within ms.
bool readable(int fd, int ms = 0) {
  // Polls once with the given wait; only a reported POLLIN counts, so an error or hang-up alone
  // reads as not readable.
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
}

TEST(CFRunLoop, ReadinessDescriptorFollowsCommonSourcesTimersAndWakeUps) {
  // On a thread of its own: a fresh loop, freed with the thread.
  std::thread([] {
    CFRunLoopRef rl = CFRunLoopGetCurrent();
    int fd = CFStandInRunLoopGetDescriptor(rl);
    // Repeated calls return the descriptor made by the first call.
    EXPECT_EQ(fd, CFStandInRunLoopGetDescriptor(rl));
    EXPECT_FALSE(readable(fd));

    SocketPair pair;
    Watched common(pair.fd[0], kCFSocketReadCallBack);
    Watched other(pair.fd[1], kCFSocketReadCallBack, CFSTR("other"));
    pair.send(0);  // only the source outside the common modes is ready
    // Waits 20 ms to show that a ready source outside the common modes leaves the descriptor
    // unreadable.
    EXPECT_FALSE(readable(fd, 20));

    bool readableInCallOut = true;
    common.onEvent = [&](CFSocketCallBackType, const void*) {
      // While its call-out runs, a source counts as not ready (a run
      // nested here would not serve it).
      readableInCallOut = readable(fd);
      char c;
      EXPECT_EQ(read(pair.fd[0], &c, 1), 1);
    };
    pair.send(1);
    // The byte at fd[0] makes the common source ready, and with it the descriptor.
    EXPECT_TRUE(readable(fd, 5000));
    // A run with a time-out of 0 serves what is ready, as an outside event loop would after seeing
    // the descriptor readable.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(common.events.size(), 1u);
    EXPECT_FALSE(readableInCallOut);
    EXPECT_FALSE(readable(fd));

    // Disabled call-backs are not waited for; a write call-back is, until
    // its one shot has fired.
    pair.send(1);
    // The byte is pending but the read call-back is disabled, so nothing counts as ready until it
    // is enabled again.
    CFSocketDisableCallBacks(common.socket, kCFSocketReadCallBack);
    EXPECT_FALSE(readable(fd, 20));
    CFSocketEnableCallBacks(common.socket, kCFSocketReadCallBack);
    EXPECT_TRUE(readable(fd));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_FALSE(readable(fd));
    // A second CFSocket on fd[0] that wants only write, which is ready at once.
    Watched writer(pair.fd[0], kCFSocketWriteCallBack);
    EXPECT_TRUE(readable(fd));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(writer.events, std::vector<CFSocketCallBackType>{kCFSocketWriteCallBack});
    EXPECT_FALSE(readable(fd));

    // A timer makes it readable once due, not before.
    auto start = std::chrono::steady_clock::now();
    // Due after 0.05 s: not readable at first, readable once the timer is due.
    Timer timer(0.05, 0);
    EXPECT_FALSE(readable(fd));
    EXPECT_TRUE(readable(fd, 5000));
    EXPECT_GE(secondsSince(start), 0.045);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(timer.fired, 1);
    EXPECT_FALSE(readable(fd));
    // Moved, and taken out of the common modes.
    Timer later(0.02, 0);
    // A date 1000 s ahead keeps the descriptor unreadable; moving the date to now makes it
    // readable; removing the timer from the common modes clears it again.
    CFRunLoopTimerSetNextFireDate(later.timer, CFAbsoluteTimeGetCurrent() + 1000);
    EXPECT_FALSE(readable(fd, 50));
    CFRunLoopTimerSetNextFireDate(later.timer, CFAbsoluteTimeGetCurrent());
    EXPECT_TRUE(readable(fd, 5000));
    CFRunLoopRemoveTimer(rl, later.timer, kCFRunLoopCommonModes);
    EXPECT_FALSE(readable(fd));

    // A wake-up, also from another thread, until the loop has run.
    CFRetain(rl);
    // A wake-up from another thread, which holds its own reference while it runs, stays visible
    // until a run on rl clears it.
    std::thread([rl] {
      CFRunLoopWakeUp(rl);
      CFRelease(rl);
    }).join();
    EXPECT_TRUE(readable(fd, 5000));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_FALSE(readable(fd));
  }).join();
}

TEST(CFRunLoop, ExceptionFromCallOutLeavesTheLoopConsistent) {
  SocketPair pair;
  Watched w(pair.fd[0], kCFSocketReadCallBack);
  bool shouldThrow = true;
  w.onEvent = [&](CFSocketCallBackType, const void*) {
    if (shouldThrow)
      throw std::runtime_error("read");
    char c;
    EXPECT_EQ(read(pair.fd[0], &c, 1), 1);
  };
  // Repeats every 0.01 s and is first due at once; its first call-out throws.
  Timer periodic(0, 0.01);
  periodic.onFire = [&](CFRunLoopTimerRef) {
    if (periodic.fired == 1)
      throw std::runtime_error("timer");
  };
  // The first run ends with the timer's exception; no byte has been sent yet, so the socket cannot
  // fire.
  EXPECT_THROW(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, false), std::runtime_error);
  pair.send(1);
  // The byte makes the read call-out throw; events has already recorded that call.
  EXPECT_THROW(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, false), std::runtime_error);

  // The read call-back came back, and the timer is still scheduled ahead.
  shouldThrow = false;
  // The read call-back was re-enabled despite the throw, so the byte still waiting gives the
  // second event.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(w.events.size(), 2u);
  EXPECT_TRUE(CFRunLoopTimerIsValid(periodic.timer));
  int before = periodic.fired;
  // During 0.05 s the periodic timer fires again, so it was rescheduled after its throw.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
  EXPECT_GT(periodic.fired, before);
}

TEST(CFString, CreateMeasureCopyCompare) {
  CFStringRef s = CFStringCreateWithCString(nullptr, "a\xc3\xa9\xf0\x9f\x98\x80", kCFStringEncodingUTF8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(CFStringGetLength(s), 4);  // a, e-acute, a surrogate pair
  char buf[16];
  EXPECT_TRUE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8));
  EXPECT_STREQ(buf, "a\xc3\xa9\xf0\x9f\x98\x80");
  // A buffer of 7 bytes is too small for the encoded text and its terminating null, so the copy
  // fails.
  EXPECT_FALSE(CFStringGetCString(s, buf, 7, kCFStringEncodingUTF8));
  // The non-ASCII characters cannot be written in ASCII, so the copy fails.
  EXPECT_FALSE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingASCII));
  // A longer string that starts with the other one compares greater.
  EXPECT_EQ(CFStringCompare(s, CFSTR("a"), 0), kCFCompareGreaterThan);
  CFRelease(s);
  // Each of these byte sequences is rejected as UTF-8, so creation returns null.
  for (const char* bad : {"\xc3", "\xc0\x80", "\xed\xa0\x80", "\xff"})
    EXPECT_EQ(CFStringCreateWithCString(nullptr, bad, kCFStringEncodingUTF8), nullptr) << bad;
  // Equal CFSTR literals yield the same object.
  EXPECT_EQ(CFSTR("x"), CFSTR("x"));
  // The default mode compares equal by contents to a string with its symbol's spelling.
  EXPECT_EQ(CFStringCompare(kCFRunLoopDefaultMode, CFSTR("kCFRunLoopDefaultMode"), 0),
            kCFCompareEqualTo);
}

}  // namespace
