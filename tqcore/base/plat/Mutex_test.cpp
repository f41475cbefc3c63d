/*
 * Tests for plat::Mutex and plat::Condition. The tests check that the mutex is recursive and that
 * it holds other threads off until its owner's last unlock. They also check that MutexLock
 * serialises threads, and that signal and broadcast wake waiters on a Condition bound to the
 * mutex. A timed wait must end the process with an assertion.
 */
#include "tqcore/base/plat/Mutex.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Mutex, AttributeIsRecursive) {
  int type = -1;
  pthread_mutexattr_gettype(plat::recursiveMutexAttr(), &type);
  EXPECT_EQ(PTHREAD_MUTEX_RECURSIVE, type);
  // Both calls must give the same attribute pointer, so the attribute is one shared object rather
  // than a new one per call.
  EXPECT_EQ(plat::recursiveMutexAttr(), plat::recursiveMutexAttr());
}

// Whether another thread can take the mutex right now.
bool freeForOthers(plat::Mutex& mutex) {
  int rc = -1;
  // The probe must run on another thread: the owner of a recursive mutex would always succeed at
  // trylock.
  std::thread other([&] {
    rc = pthread_mutex_trylock(mutex.native());
    // Unlocking after a successful probe keeps the check from leaving the mutex held.
    if (rc == 0) pthread_mutex_unlock(mutex.native());
  });
  other.join();
  return rc == 0;
}

TEST(Mutex, OwnerMayLockAgainAndOthersWaitForTheLastUnlock) {
  plat::Mutex mutex;
  mutex.lock();
  {
    plat::MutexLock again(mutex);
    EXPECT_FALSE(freeForOthers(mutex));
  }
  // After the inner MutexLock goes, the lock count drops back to one, so others must still be shut
  // out.
  EXPECT_FALSE(freeForOthers(mutex));
  mutex.unlock();
  EXPECT_TRUE(freeForOthers(mutex));
}

TEST(Mutex, GuardSerialisesThreads) {
  plat::Mutex mutex;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        plat::MutexLock lock(mutex);
        ++counter;
      }
    });
  for (std::thread& t : threads) t.join();
  // 4 threads times 20000 increments; any lost update under a broken guard would give less than
  // 80000.
  EXPECT_EQ(80000, counter);
}

// wait(-1) is the untimed form and must report true; the while loop covers wakeups that come
// before ready is set.
TEST(Condition, WaitReturnsAfterASignal) {
  plat::Mutex mutex;
  plat::Condition cond(mutex);
  bool ready = false;
  std::thread producer([&] {
    plat::MutexLock lock(mutex);
    ready = true;
    cond.signal();
  });
  {
    plat::MutexLock lock(mutex);
    while (!ready) EXPECT_TRUE(cond.wait(-1));
  }
  producer.join();

  // broadcast wakes every waiter.
  int woken = 0;
  bool go = false;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      plat::MutexLock lock(mutex);
      while (!go) cond.wait();
      ++woken;
    });
  {
    plat::MutexLock lock(mutex);
    go = true;
    cond.broadcast();
  }
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(3, woken);
}

// Any timeout other than -1 fails the assertion inside Condition::wait, and the death message must
// match that assertion's text.
TEST(ConditionDeathTest, TimedWaitIsFatal) {
  plat::Mutex mutex;
  plat::Condition cond(mutex);
  EXPECT_DEATH(
      {
        plat::MutexLock lock(mutex);
        cond.wait(100);
      },
      "Assertion 'timeoutMs == -1' failed at tqcore/base/plat/Mutex:[0-9]+: "
      "Condition timed wait not implemented yet");
}

}  // namespace
