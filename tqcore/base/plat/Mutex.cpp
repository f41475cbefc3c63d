// Recursive mutexes and condition variables over pthreads.
#include "tqcore/base/plat/Mutex.h"

#include <cstdio>

#include "tqcore/base/plat/AssertionFail.h"

namespace plat {

namespace {

// The attribute lives from its first use until exit.
struct RecursiveAttr {
  RecursiveAttr() {
    pthread_mutexattr_init(&attr);
    // When this fails, the attribute keeps its default type and is still used, so a thread that
    // relocks a Mutex it holds may deadlock.
    if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) != 0)
      fputs("WARNING: system libpthread has no recursive mutexes; deadlock may result.", stderr);
  }
  ~RecursiveAttr() { pthread_mutexattr_destroy(&attr); }
  pthread_mutexattr_t attr;
};

}  // namespace

const pthread_mutexattr_t* recursiveMutexAttr() {
  // Built on the first call; C++ makes this one-time construction thread-safe, so every Mutex,
  // even one built during static initialisation, gets a ready attribute.
  static RecursiveAttr recursive;
  return &recursive.attr;
}

Mutex::Mutex() { pthread_mutex_init(&mutex_, recursiveMutexAttr()); }

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

void Mutex::lock() { pthread_mutex_lock(&mutex_); }

void Mutex::unlock() { pthread_mutex_unlock(&mutex_); }

Condition::Condition(Mutex& mutex) : mutex_(mutex) { pthread_cond_init(&cond_, nullptr); }

Condition::~Condition() { pthread_cond_destroy(&cond_); }

bool Condition::wait(int timeoutMs) {
  // Any timeout other than -1 fails here, before any waiting.
  PLAT_ASSERT_MSG(timeoutMs == -1, "Condition timed wait not implemented yet");
  // Releases mutex_ while blocked and relocks it before returning. The wait may also end without a
  // signal, so callers should recheck their condition in a loop.
  pthread_cond_wait(&cond_, mutex_.native());
  return true;
}

void Condition::signal() { pthread_cond_signal(&cond_); }

void Condition::broadcast() { pthread_cond_broadcast(&cond_); }

}  // namespace plat
