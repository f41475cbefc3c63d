// Timers and the timer manager, driven by a fake monotonic clock.
#include "tqcore/base/plat/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tqcore/base/plat/CircularVector.h"
#include "tqcore/base/plat/Time.h"

namespace {

// The time the fake clock reports, in the same ticks as plat::TicksPerMs; tests move it only
// through advanceMs or by direct ticks.
int64_t fakeNow = 0;
// Makes the next read that asks about jumps report one; that read clears it, so a jump is seen
// once.
bool jumpOnNextRead = false;

// The first argument is ignored. The jump flag is consumed only when jumpedOut is given, so reads
// that don't ask leave a pending jump for the next one that does.
int64_t fakeClock(int64_t, bool* jumpedOut) {
  if (jumpedOut) {
    *jumpedOut = jumpOnNextRead;
    jumpOnNextRead = false;
  }
  return fakeNow;
}

// A negative ms moves the clock back, as the rounding test uses.
void advanceMs(int64_t ms) {
  fakeNow += ms * plat::TicksPerMs;
}

// Resets both globals for each test, because they are shared by the whole process. Installs
// fakeClock as the monotonic clock, and TearDown restores whatever override was there before.
class FakeClock : public ::testing::Test {
protected:
  void SetUp() override {
    fakeNow = 1000 * plat::TicksPerSecond;
    jumpOnNextRead = false;
    previous_ = plat::setMonotonicClockOverride(&fakeClock);
  }
  void TearDown() override { plat::setMonotonicClockOverride(previous_); }

private:
  plat::MonotonicClockFn previous_ = nullptr;
};

// A timer owner that records its firings in a shared log and then runs an
// optional action, whose answer restarts the timer.
struct Owner : plat::Timer::Callback {
  Owner(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  bool handleTimeout(plat::Timer* t) override {
    EXPECT_EQ(t, &timer);
    EXPECT_FALSE(timer.isStarted()) << name << " is idle while its callback runs";
    log.push_back(name);
    return action ? action() : false;
  }
  std::vector<std::string>& log;
  std::string name;
  std::function<bool()> action;
  // Declared last, so it is destroyed first and cancelled while log, name and action still exist.
  plat::Timer timer{this};
};

struct Listener : plat::TimerManager::Callback {
  void nextTimeoutChanged(int ms) override { heard.push_back(ms); }
  std::vector<int> heard;
};

using Timers = FakeClock;

// Before the due time a pass returns 100, the ms to the head. After 100 ms one pass fires all
// three, B and C first because A's restart put it behind them. A further pass returns -1 because
// nothing is left.
TEST_F(Timers, EqualDueTimesFireInStartOrderInOnePass) {
  plat::TimerManager mgr;
  std::vector<std::string> log;
  Owner a(log, "A"), b(log, "B"), c(log, "C");
  a.timer.start(100);
  b.timer.start(100);
  c.timer.start(100);
  // Restarting moves a timer behind the others with the same due time.
  a.timer.start(100);
  EXPECT_EQ(mgr.processTimers(), 100);
  EXPECT_TRUE(log.empty());
  advanceMs(100);
  EXPECT_EQ(mgr.processTimers(), 0);
  EXPECT_EQ(mgr.processTimers(), -1);
  EXPECT_EQ(log, (std::vector<std::string>{"B", "C", "A"}));
}

// Timers started from inside a callback wait for the next pass, even with 0 or -5 ms. The restart
// at -5 is due 5 ms before "later", which is due at now, so "first" sorts ahead. The action is
// cleared so that the second firing does not restart it again.
TEST_F(Timers, TimerStartedInsideACallbackFiresInTheNextPass) {
  plat::TimerManager mgr;
  std::vector<std::string> log;
  Owner first(log, "first"), later(log, "later");
  first.action = [&] {
    later.timer.start(0);
    first.timer.start(-5);
    return false;
  };
  first.timer.start(0);
  EXPECT_EQ(mgr.processTimers(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(later.timer.isStarted());
  first.action = nullptr;
  EXPECT_EQ(mgr.msUntilNextTimer(), 0);
  mgr.processTimers();
  // The negative interval put "first" ahead of "later".
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "later"}));
}

// All three are due when the pass begins. A's callback cancels B and restarts C, so neither fires
// in that pass. C's remaining time is exactly 50 ms because the fake clock did not move.
TEST_F(Timers, CallbackThatCancelsOrRestartsADueTimerKeepsItFromFiring) {
  plat::TimerManager mgr;
  std::vector<std::string> log;
  Owner a(log, "A"), b(log, "B"), c(log, "C");
  a.action = [&] {
    b.timer.cancel();
    c.timer.start(50);
    return false;
  };
  a.timer.start(10);
  b.timer.start(10);
  c.timer.start(10);
  advanceMs(10);
  mgr.processTimers();
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  EXPECT_FALSE(b.timer.isStarted());
  EXPECT_EQ(c.timer.remaining(), 50 * plat::TicksPerMs);
}

// The phase points are start + 1000, 2000 and so on. Late by 300 means the pass runs at 1300: the
// next point, 2000, is 700 ms away, and late 999 leaves 1. Late 1000 puts the next point at now
// itself, which counts as behind, so the timer restarts from now with 1000. Late 2500 also
// restarts from now, with one firing and no catch-up.
TEST_F(Timers, PeriodicTimerKeepsItsPhaseUnlessItFellBehind) {
  struct Case {
    int lateMs;
    int64_t nextDueMs;  // after the late pass
  } cases[] = {{0, 1000}, {300, 700}, {999, 1}, {1000, 1000}, {2500, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lateMs);
    plat::TimerManager mgr;
    std::vector<std::string> log;
    Owner p(log, "P");
    p.action = [] { return true; };
    p.timer.start(1000);
    advanceMs(1000 + c.lateMs);
    EXPECT_EQ(mgr.processTimers(), 0);
    EXPECT_EQ(log.size(), 1u) << "fires once, never in a burst";
    EXPECT_EQ(p.timer.remaining(), c.nextDueMs * plat::TicksPerMs);
    EXPECT_EQ(p.timer.interval(), 1000);
  }
}

// start(1) followed by half a millisecond leaves 0.5 ms, which rounds up to 1, and the pass does
// not fire. After a restart with INT_MAX, moving the clock back 5 ms gives 2147483652 ms, which is
// clamped to 2147483647.
TEST_F(Timers, MillisecondsAreRoundedUpAndNoTimerGivesMinusOne) {
  plat::TimerManager mgr;
  EXPECT_EQ(mgr.msUntilNextTimer(), -1);
  EXPECT_EQ(mgr.processTimers(), -1);
  std::vector<std::string> log;
  Owner a(log, "A");
  a.timer.start(1);
  fakeNow += plat::TicksPerMs / 2;  // the head is 0.5 ms ahead
  int64_t now = 0;
  EXPECT_EQ(mgr.msUntilNextTimer(&now), 1);
  EXPECT_EQ(now, fakeNow);
  EXPECT_EQ(mgr.processTimers(), 1);
  a.timer.start(2147483647);
  advanceMs(-5);  // the clock reads earlier than at the start
  EXPECT_EQ(mgr.msUntilNextTimer(), 2147483647);
  EXPECT_TRUE(log.empty());
}

// Only a change of head is reported. A gives 300 and C gives 100, while B at 500 is silent.
// Cancelling C makes A the head again at 300, because the clock has not moved. The pass that fires
// A leaves none, reported as -1.
TEST_F(Timers, ListenerHearsEveryNewEarliestExpiry) {
  plat::TimerManager mgr;
  Listener listener;
  mgr.setListener(&listener);
  std::vector<std::string> log;
  Owner a(log, "A"), b(log, "B"), c(log, "C");
  a.timer.start(300);  // new head
  b.timer.start(500);  // not the head: silent
  c.timer.start(100);  // new head
  EXPECT_EQ(listener.heard, (std::vector<int>{300, 100}));
  b.timer.cancel();    // not the head: silent
  c.timer.cancel();    // the head goes: A is next
  EXPECT_EQ(listener.heard, (std::vector<int>{300, 100, 300}));
  advanceMs(300);
  mgr.processTimers();  // after a pass: no timer left
  EXPECT_EQ(listener.heard, (std::vector<int>{300, 100, 300, -1}));
  b.timer.start(40);
  b.timer.cancel();     // the last one goes
  EXPECT_EQ(listener.heard, (std::vector<int>{300, 100, 300, -1, 40, -1}));
  // The listener is destroyed before mgr, so it is detached first.
  mgr.setListener(nullptr);
}

// A throws out of the pass and stays idle. B and C remain started and waiting, so the next pass is
// due now (0). C can still be cancelled while waiting, which leaves B as the only one to fire.
TEST_F(Timers, ExceptionFromACallbackLeavesTheRestOfThePassForTheNext) {
  plat::TimerManager mgr;
  std::vector<std::string> log;
  Owner a(log, "A"), b(log, "B"), c(log, "C");
  a.action = []() -> bool { throw std::runtime_error("boom"); };
  a.timer.start(5);
  b.timer.start(5);
  c.timer.start(5);
  advanceMs(5);
  EXPECT_THROW(mgr.processTimers(), std::runtime_error);
  EXPECT_FALSE(a.timer.isStarted());
  EXPECT_TRUE(b.timer.isStarted());
  EXPECT_EQ(mgr.msUntilNextTimer(), 0);
  c.timer.cancel();  // cancelling a waiting timer still works
  EXPECT_EQ(mgr.processTimers(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(mgr.processTimers(), -1);
}

// B and C fire in the nested pass run from A's callback. The outer pass must not fire them a
// second time.
TEST_F(Timers, PassRunInsideACallbackFiresEachTimerOnce) {
  plat::TimerManager mgr;
  std::vector<std::string> log;
  Owner a(log, "A"), b(log, "B"), c(log, "C");
  a.action = [&] {
    mgr.processTimers();  // a nested loop on the same manager
    return false;
  };
  a.timer.start(1);
  b.timer.start(1);
  c.timer.start(1);
  advanceMs(1);
  mgr.processTimers();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(mgr.processTimers(), -1);
}

// The callback destroys its owner, and with it the started timer, and returns false as the
// interface requires. The other due timer still fires in the same pass.
TEST_F(Timers, CallbackMayDestroyItsOwnerAndTimer) {
  plat::TimerManager mgr;
  std::vector<std::string> log;
  auto doomed = std::make_unique<Owner>(log, "doomed");
  Owner after(log, "after");
  doomed->action = [&] {
    doomed.reset();
    return false;
  };
  doomed->timer.start(0);
  after.timer.start(0);
  mgr.processTimers();
  EXPECT_EQ(log, (std::vector<std::string>{"doomed", "after"}));
}

// A clock jump restarts each timer with its full interval from the new now, so nothing fires. The
// pass reports 100, A's interval.
TEST_F(Timers, ClockJumpRestartsEveryTimerFromTheNewNow) {
  plat::TimerManager mgr;
  std::vector<std::string> log;
  Owner a(log, "A"), b(log, "B");
  a.timer.start(100);
  b.timer.start(400);
  advanceMs(3600 * 1000);  // an hour later, reported as a jump
  jumpOnNextRead = true;
  EXPECT_EQ(mgr.processTimers(), 100);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(a.timer.remaining(), 100 * plat::TicksPerMs);
  EXPECT_EQ(b.timer.remaining(), 400 * plat::TicksPerMs);
}

// Starting "gone" at 1 is heard. "kept" at 2 is not the head and is silent until "gone" is
// destroyed and cancelled, which makes kept the head at 2. The manager's destructor then cancels
// kept, which outlives it idle and never fired.
TEST_F(Timers, DestroyingTimersAndManagersCancels) {
  std::vector<std::string> log;
  Owner kept(log, "kept");
  {
    plat::TimerManager mgr;
    Listener listener;
    mgr.setListener(&listener);
    {
      Owner gone(log, "gone");
      gone.timer.start(1);
      kept.timer.start(2);
    }
    EXPECT_EQ(listener.heard, (std::vector<int>{1, 2}));
    // The listener goes out of scope before mgr, whose destructor cancels kept.
    mgr.setListener(nullptr);
    advanceMs(5);
  }
  EXPECT_FALSE(kept.timer.isStarted());
  EXPECT_TRUE(log.empty());
}

// While inner exists it is current, so B lands on it and only B fires there. A stays on outer and
// fires after inner is gone.
TEST_F(Timers, NestedManagerTakesTheThreadsTimersUntilItGoes) {
  plat::TimerManager outer;
  std::vector<std::string> log;
  Owner a(log, "A"), b(log, "B");
  a.timer.start(1);
  {
    plat::TimerManager inner(true);
    EXPECT_EQ(plat::TimerManager::current(), &inner);
    b.timer.start(1);
    advanceMs(1);
    inner.processTimers();
    EXPECT_EQ(log, (std::vector<std::string>{"B"}));
  }
  EXPECT_EQ(plat::TimerManager::current(), &outer);
  outer.processTimers();
  EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
}

// EXPECT_DEATH runs each block in a child process. The three cases are a second non-nested
// manager, destroying a manager that is not current, and starting a timer with no manager.
TEST(TimersDeathTest, FatalAssertions) {
  EXPECT_DEATH(
      {
        plat::TimerManager first;
        plat::TimerManager second;
      },
      "Assertion 'nested \\|\\| !thrInst' failed at tqcore/base/plat/Timer:");
  EXPECT_DEATH(
      {
        auto outer = std::make_unique<plat::TimerManager>();
        plat::TimerManager inner(true);
        outer.reset();
      },
      "Assertion 'thrInst == this' failed at tqcore/base/plat/Timer:");
  EXPECT_DEATH(
      {
        std::vector<std::string> log;
        Owner a(log, "A");
        a.timer.start(10);
      },
      "Assertion 'thrInst' failed at tqcore/base/plat/Timer:");
  // The failing managers lived only in the child processes, so this thread still has none.
  EXPECT_EQ(plat::TimerManager::currentOrNull(), nullptr);
}

// Six pushes fill an 8-slot ring and five pops leave only 5. The fourteen pushes 6..19 wrap and
// then grow the ring to 16, holding 5..19, where 12 sits at index 7. Erasing index 7 and then
// index 0 leaves 6..19 without 12.
TEST(CircularVector, GrowsInPowersOfTwoAcrossTheWrapAndErasesInOrder) {
  plat::CircularVector<int> ring;
  EXPECT_EQ(ring.capacity(), 0u);
  for (int i = 0; i < 6; i++)
    ring.pushBack(i);
  for (int i = 0; i < 5; i++)
    ring.popFront();                // front now near the end of the ring
  for (int i = 6; i < 20; i++)
    ring.pushBack(i);               // wraps, then grows 8 -> 16
  EXPECT_EQ(ring.capacity(), 16u);
  EXPECT_EQ(ring.size(), 15u);
  EXPECT_EQ(ring.find(12), 7);
  ring.erase(7);                    // later entries move forward
  ring.erase(0);                    // the front just advances
  std::vector<int> left;
  for (size_t i = 0; i < ring.size(); i++)
    left.push_back(ring[i]);
  EXPECT_EQ(left, (std::vector<int>{6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(ring.find(12), -1);
}

}  // namespace
