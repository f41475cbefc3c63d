// Helpers for tests of event-loop objects: a select loop run until a
// condition holds and the monotonic clock under the test's control; the log
// capture of LogCapture.h comes with them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CoreFoundation/CFRunLoop.h"

#include "testsupport/LogCapture.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/plat/Time.h"

namespace testsupport {

// Runs loop passes until done() or the bound (seconds) runs out; answers
// done().
inline bool runUntil(io::FdSelectManager& manager, const std::function<bool()>& done,
                     int seconds = 10) {
  // done() is asked once per pass and its answer kept: a condition that
  // held only for a moment (a descriptor opened and closed again) counts.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    manager.processEvents(50);
  }
  return true;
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

// The two fd managers behind one face, for tests that must hold on both: a
// loop pass, and how many handlers the loop still watches a descriptor for.
//   std::unique_ptr<WatchedLoop> loop = makeWatchedLoop(runLoop);
struct WatchedLoop {
  virtual ~WatchedLoop() {}
  virtual void pass() = 0;
  virtual size_t watched() = 0;
  // Runs passes until done() or 20 s of real time; answers done().
  bool runUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      pass();
    }
    return true;
  }
};

// The select manager, which records the handlers it is told to watch.
struct WatchedSelectLoop : WatchedLoop {
  struct Probe : io::FdSelectManager {
    bool platformSetInterest(io::FdHandler* h, bool read, bool write, bool except, bool accept,
                             bool notify) override {
      if (read || write || except || accept)
        interested.insert(h);
      else
        interested.erase(h);
      return FdSelectManager::platformSetInterest(h, read, write, except, accept, notify);
    }
    std::set<io::FdHandler*> interested;
  } manager;
  void pass() override { manager.processEvents(10); }
  size_t watched() override { return manager.interested.size(); }
};

// The run-loop manager, whose sockets are the watched descriptors.
struct WatchedRunLoop : WatchedLoop {
  struct Probe : io::IoRunLoopManager {
    size_t sockets() const { return socks.size(); }
  } manager;
  void pass() override { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true); }
  size_t watched() override { return manager.sockets(); }
};

inline std::unique_ptr<WatchedLoop> makeWatchedLoop(bool runLoop) {
  if (runLoop)
    return std::unique_ptr<WatchedLoop>(new WatchedRunLoop());
  return std::unique_ptr<WatchedLoop>(new WatchedSelectLoop());
}

}  // namespace testsupport
