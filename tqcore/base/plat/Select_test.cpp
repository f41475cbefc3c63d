/*
 * Tests io::selectWithTimeout and io::waitFd on a real pipe, whose read end stays silent until a
 * byte is written. A one-shot SIGALRM, with a handler installed without SA_RESTART, interrupts a
 * blocked wait. One test swaps in a scripted monotonic clock through
 * plat::setMonotonicClockOverride, so the time left after an interruption is fixed rather than
 * measured, and restores the previous clock right after the call. Elapsed times come from
 * steady_clock, with wide upper bounds.
 */
#include "tqcore/base/plat/Select.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since start; duration_cast truncates toward zero.
long msSince(Clock::time_point start) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// fds[0] is the read end and fds[1] the write end; the write end of an empty pipe is writable at
// once.
struct Pipe {
  Pipe() { EXPECT_EQ(0, pipe(fds)); }
  ~Pipe() { close(fds[0]); close(fds[1]); }
  int fds[2];
};

// Catching SIGALRM at all keeps its default action, which ends the process, from running.
void onAlarm(int) {}

// Delivers one SIGALRM after ms, interrupting a wait in progress.
void alarmAfterMs(int ms) {
  struct sigaction sa = {};
  sa.sa_handler = onAlarm;  // no SA_RESTART: select fails with EINTR
  sigaction(SIGALRM, &sa, nullptr);
  struct itimerval it = {};
  // For 300 ms this gives 0 s and 300000 µs; it_interval stays zero, so the timer fires once.
  it.it_value.tv_sec = ms / 1000;
  it.it_value.tv_usec = (ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &it, nullptr);
}

TEST(Select, ZeroTimeoutPollsWithoutWaiting) {
  Pipe p;
  fd_set rs;
  FD_ZERO(&rs);
  FD_SET(p.fds[0], &rs);
  int timeout = 0;
  auto start = Clock::now();
  EXPECT_EQ(0, io::selectWithTimeout(p.fds[0] + 1, &rs, nullptr, nullptr, &timeout, true));
  EXPECT_LT(msSince(start), 2000);  // no wait; generous for a busy machine
  // With update on, a zero timeout after a poll stays 0.
  EXPECT_EQ(0, timeout);
}

TEST(Select, InterruptedWaitClearsSetsAndReportsTimeLeft) {
  Pipe p;
  fd_set rs;
  FD_ZERO(&rs);
  FD_SET(p.fds[0], &rs);
  int timeout = 1000;
  // The clock reads 300 ms later after the wait than before it, however long
  // the wait really took.
  static int64_t reads[2];
  static int readCount;
  // The first clock read returns reads[0] and every later read returns reads[1], so the wait seems
  // to last exactly 300 ms.
  reads[0] = 5000 * plat::TicksPerMs;
  reads[1] = reads[0] + 300 * plat::TicksPerMs;
  readCount = 0;
  plat::MonotonicClockFn previous = plat::setMonotonicClockOverride([](int64_t, bool* jumped) {
    if (jumped) *jumped = false;
    return reads[readCount < 2 ? readCount++ : 1];
  });
  alarmAfterMs(300);
  int result = io::selectWithTimeout(p.fds[0] + 1, &rs, nullptr, nullptr, &timeout, true);
  // Restored at once so that the checks and later tests see the real clock.
  plat::setMonotonicClockOverride(previous);
  EXPECT_EQ(-1, result);
  EXPECT_FALSE(FD_ISSET(p.fds[0], &rs));
  // 1000 minus the 300 ms the clock advanced.
  EXPECT_EQ(700, timeout);
}

TEST(Select, WithoutUpdateTheTimeoutIsLeftAlone) {
  int timeout = 30;
  EXPECT_EQ(0, io::selectWithTimeout(0, nullptr, nullptr, nullptr, &timeout, false));
  EXPECT_EQ(30, timeout);
}

TEST(WaitFd, ReadyDescriptorAnswersTrue) {
  Pipe p;
  ASSERT_EQ(1, write(p.fds[1], "x", 1));
  // The written byte makes the read end readable.
  EXPECT_TRUE(io::waitFd(p.fds[0], 1000, true, false));
  EXPECT_TRUE(io::waitFd(p.fds[1], 1000, false, true));
}

TEST(WaitFd, SilentDescriptorTimesOut) {
  Pipe p;
  auto start = Clock::now();
  EXPECT_FALSE(io::waitFd(p.fds[0], 100, true, false));
  long elapsed = msSince(start);
  EXPECT_GE(elapsed, 100);
  EXPECT_LT(elapsed, 5000);  // generous for a busy machine
}

TEST(WaitFd, InterruptedWaitResumesWithTheTimeLeft) {
  Pipe p;
  alarmAfterMs(300);
  auto start = Clock::now();
  // The alarm at 300 ms interrupts the wait, which resumes for the rest, so the whole call still
  // lasts at least 1000 ms.
  EXPECT_FALSE(io::waitFd(p.fds[0], 1000, true, false));
  long elapsed = msSince(start);
  EXPECT_GE(elapsed, 1000);
  EXPECT_LT(elapsed, 6000);  // generous for a busy machine
}

TEST(WaitFd, DescriptorAbove1023FailsBeforeWaiting) {
  try {
    // A timeout of -1 would wait forever, so the test passes only if the call throws first.
    io::waitFd(1024, -1, true, false);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(EMFILE, e.errorNumber());
    EXPECT_EQ(0, strncmp(e.str(), "select: ", 8)) << e.str();
  }
}

}  // namespace
