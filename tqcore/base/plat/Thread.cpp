// Thread objects over pthreads, with the trace of thread events.
#include "tqcore/base/plat/Thread.h"

#include <atomic>
#include <cstdio>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"

namespace plat {

namespace {

// Atomic so that tests can swap hooks while other threads are tracing or starting.
std::atomic<ThreadTraceHook> traceHook(nullptr);
std::atomic<ThreadCreateFn> createFn(nullptr);

// The calling thread's Thread object, or null until it gets one.
thread_local Thread* currentThread = nullptr;

// The zero handle marks an object with no created thread; trace lines print it as 0.
const pthread_t NoHandle = (pthread_t)0;

LogSrc threadingLog("Threading");

// Every trace line of this file passes here: to the log source "Threading"
// at the debugging level, and to the installed hook (tests capture it).
void writeTrace(const char* line) {
  threadingLog.debug("%s", line);
  ThreadTraceHook hook = traceHook.load();
  if (hook) hook(line);
}

}  // namespace

Thread::Thread(const char* name, ThreadRunner* runner)
    : name_(strDup(name ? name : "")), native_(NoHandle), runner_(runner), state_(NotStarted),
      deleteOnExit_(false) {
  trace("created");
}

Thread::Thread(pthread_t nativeHandle)
    : name_(strDup("Native")), native_(nativeHandle), runner_(nullptr), state_(Adopted),
      deleteOnExit_(false) {
  trace("native");
}

Thread::~Thread() {
  trace("destroy");
  // For a never-started thread the handle is NoHandle, so this only moves the state to Joined;
  // with delete-on-exit it returns at once.
  join();
  trace("destroyed");
  delete[] name_;
}

void Thread::run() {
  if (runner_) runner_->run(this);
}

void Thread::start() {
  MutexLock lock(mutex_);
  // Started, Finished, Joined and Adopted all make start a no-op, so a joined thread cannot be
  // restarted.
  if (state_ != NotStarted) return;
  state_ = Started;
  ThreadCreateFn create = createFn.load();
  if (!create) create = pthread_create;
  // The new thread waits for this lock before it reads native_.
  int err = create(&native_, nullptr, threadBody, this);
  if (err != 0) {
    // Going back to NotStarted lets a later start try again.
    state_ = NotStarted;
    native_ = NoHandle;
    SystemException e("pthread_create", err);
    trace("failed", e.str());
    throw e;
  }
}

void Thread::join() {
  pthread_t handle;
  {
    MutexLock lock(mutex_);
    // The state is checked under the lock, but pthread_join runs outside it, because the thread
    // body needs the lock to set Finished.
    if (deleteOnExit_ || state_ == Joined || state_ == Adopted) return;
    handle = native_;
  }
  trace("join");
  if (handle != NoHandle) pthread_join(handle, nullptr);
  {
    MutexLock lock(mutex_);
    state_ = Joined;
  }
  trace("joined");
}

void Thread::setDeleteOnExit() {
  MutexLock lock(mutex_);
  deleteOnExit_ = true;
}

Thread* Thread::current() {
  // Made once per thread and never deleted, so the pointer stays valid for the rest of the
  // process.
  if (!currentThread) currentThread = new Thread(pthread_self());
  return currentThread;
}

pthread_t Thread::nativeHandle() {
  MutexLock lock(mutex_);
  return native_;
}

Thread::State Thread::state() {
  MutexLock lock(mutex_);
  return state_;
}

void* Thread::threadBody(void* arg) {
  Thread* self = static_cast<Thread*>(arg);
  // Makes Thread::current() on the new thread return this object instead of adopting a new one.
  currentThread = self;
  self->trace("started");
  try {
    self->run();
    self->trace("stopped");
  } catch (Exception& e) {
    self->trace("failed", e.str());
  }
  bool deleteSelf;
  {
    MutexLock lock(self->mutex_);
    self->state_ = Finished;
    // The flag is read under the same lock that setDeleteOnExit takes.
    deleteSelf = self->deleteOnExit_;
  }
  if (deleteSelf) {
    // Detached so the system reclaims the thread without a join; currentThread is cleared because
    // the object is about to be deleted.
    pthread_detach(pthread_self());
    currentThread = nullptr;
    // The destructor's join returns at once, since deleteOnExit_ is set.
    delete self;
  }
  return nullptr;
}

void Thread::trace(const char* event, const char* detail) {
  // snprintf cuts longer lines at 511 characters.
  char line[512];
  snprintf(line, sizeof line, "%-9s %s %lx%s%s", event, name_, (unsigned long)nativeHandle(),
           detail ? ": " : "", detail ? detail : "");
  writeTrace(line);
}

ThreadTraceHook setThreadTraceHook(ThreadTraceHook hook) { return traceHook.exchange(hook); }

ThreadCreateFn setThreadCreateFunction(ThreadCreateFn fn) { return createFn.exchange(fn); }

}  // namespace plat
