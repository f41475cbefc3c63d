// Helpers for tests of event-loop objects: a select loop run until a
// condition holds and the monotonic clock under the test's control; the log
// capture of LogCapture.h comes with them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/plat/Time.h"

namespace testsupport {

// Runs loop passes until done() or the bound (seconds) runs out; answers
// done().
inline bool runUntil(io::FdSelectManager& manager, const std::function<bool()>& done,
                     int seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < end)
    manager.processEvents(50);
  return done();
}

// Runs loop passes for about ms milliseconds of real time.
inline void runFor(io::FdSelectManager& manager, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end)
    manager.processEvents(10);
}

// The monotonic clock stands still until the test advances it.
struct FakeClock {
  FakeClock() { previous = plat::setMonotonicClockOverride(&read); }
  ~FakeClock() { plat::setMonotonicClockOverride(previous); }
  void advanceMs(int ms) { nowTicks() += int64_t(ms) * plat::TicksPerMs; }
  int64_t now() const { return nowTicks(); }
  static int64_t& nowTicks() {
    static int64_t t = 1000000000;
    return t;
  }
  static int64_t read(int64_t, bool* jumped) {
    if (jumped) *jumped = false;
    return nowTicks();
  }
  plat::MonotonicClockFn previous;
};

}  // namespace testsupport
