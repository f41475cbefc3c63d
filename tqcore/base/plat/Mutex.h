// Locks: plat::Mutex (every mutex of the system is recursive), the scoped
// guard plat::MutexLock and the condition variable plat::Condition.
#pragma once

#include <pthread.h>

#include "tqcore/base/plat/NonCopyable.h"

namespace plat {

// The process-wide mutex attribute with the recursive type, built once.
// When the system refuses the recursive type a warning goes to standard
// error and the attribute is used as it is.
const pthread_mutexattr_t* recursiveMutexAttr();

// A recursive mutex: a thread may lock it again while it holds it.
class Mutex : public NonCopyable {
public:
  Mutex();
  ~Mutex();

  void lock();
  void unlock();

  pthread_mutex_t* native() { return &mutex_; }

private:
  pthread_mutex_t mutex_;
};

// Holds a mutex locked for its own lifetime:
//   { plat::MutexLock lock(mutex_); ... }
class MutexLock : public NonCopyable {
public:
  explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() { mutex_.unlock(); }

private:
  Mutex& mutex_;
};

// A condition variable bound to one mutex, which the caller holds (once)
// around wait().
class Condition : public NonCopyable {
public:
  explicit Condition(Mutex& mutex);
  ~Condition();

  // Releases the mutex, waits for a signal and takes the mutex back; returns
  // true. Only timeoutMs -1 (no limit) is supported: any other value is a
  // fatal assertion.
  bool wait(int timeoutMs = -1);
  // Wakes one waiter / every waiter.
  void signal();
  void broadcast();

private:
  Mutex& mutex_;
  pthread_cond_t cond_;
};

}  // namespace plat
