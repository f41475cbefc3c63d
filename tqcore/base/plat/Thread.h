// plat::Thread, a thread object whose virtual run() the new thread executes,
// and plat::ThreadRunner, the interface of work given to a plain Thread.
// Thread events are traced on the log source "Threading" at level 100.
#pragma once

#include <pthread.h>

#include "tqcore/base/plat/Mutex.h"
#include "tqcore/base/plat/NonCopyable.h"

namespace plat {

class Thread;

// The work of a thread, called on the new thread.
class ThreadRunner {
public:
  virtual ~ThreadRunner() {}
  virtual void run(Thread* thread) = 0;
};

class Thread : public NonCopyable {
public:
  enum State {
    NotStarted = 0,
    Started = 1,
    Finished = 2,
    Joined = 3,
    Adopted = 4,  // stands for a thread this class did not create
  };

  // A thread that is not started yet; runner (not owned) may be null when a
  // subclass overrides run(). Traces "created".
  explicit Thread(const char* name, ThreadRunner* runner = nullptr);
  // Stands for an existing thread: name "Native", state Adopted. Traces
  // "native".
  explicit Thread(pthread_t nativeHandle);
  // Joins the thread (see join) unless it deletes itself on exit.
  virtual ~Thread();

  // The work of the thread: calls the runner when one is set. A subclass
  // that overrides it must join() in its own destructor (or before): by the
  // time this class's destructor joins, the subclass part is gone.
  virtual void run();

  // Creates the thread, once: later calls do nothing. When the system
  // cannot create it, the object goes back to NotStarted, traces "failed"
  // and throws plat::SystemException with the error.
  void start();
  // Waits for the thread to end. Does nothing for an adopted or already
  // joined thread, or when delete-on-exit is set.
  void join();

  // Makes the thread detach itself and delete this object when its work
  // ends; set it before start(). The owner then never touches the object
  // again.
  void setDeleteOnExit();

  // The calling thread's object; on a thread that has none (the main
  // thread, or one another library made) an adopted object is made once and
  // kept for the life of the process.
  static Thread* current();

  const char* getName() const { return name_; }
  pthread_t nativeHandle();
  State state();

private:
  static void* threadBody(void* self);
  void trace(const char* event, const char* detail = nullptr);

  char* name_;
  pthread_t native_;
  ThreadRunner* runner_;
  Mutex mutex_;
  State state_;
  bool deleteOnExit_;
};

// Test and logging hooks --------------------------------------------------

// Receives every trace line "%-9s %s %lx%s%s" (event, name, native handle,
// ": " and detail, or nothing). Returns the previous hook; null removes it.
typedef void (*ThreadTraceHook)(const char* line);
ThreadTraceHook setThreadTraceHook(ThreadTraceHook hook);

// The function that creates threads (pthread_create unless replaced; tests
// replace it to make creation fail). Returns the previous one; null
// restores pthread_create.
typedef int (*ThreadCreateFn)(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*body)(void*), void* arg);
ThreadCreateFn setThreadCreateFunction(ThreadCreateFn fn);

}  // namespace plat
