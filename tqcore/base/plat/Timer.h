// plat::Timer, the one-shot millisecond timer behind every time-out, and
// plat::TimerManager, the per-thread list of started timers that the
// thread's event loop asks how long to sleep and lets fire.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/CircularVector.h"

namespace plat {

class TimerManager;

// A timer is a member of its owner, made idle. start() puts it on the
// calling thread's TimerManager; when it expires the loop calls the
// callback's handleTimeout on that thread. Destroying a timer cancels it.
class Timer {
public:
  class Callback {
  public:
    virtual ~Callback() {}
    // The timer expired (it is idle during the call). True restarts it
    // with the same interval, keeping its phase unless it fell behind; a
    // callback that destroys the timer must answer false.
    virtual bool handleTimeout(Timer* timer) = 0;
  };

  explicit Timer(Callback* callback) : callback_(callback) {}
  ~Timer() { cancel(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // (Re)starts the timer to expire in ms milliseconds on the calling
  // thread's manager; 0 or less fires in the loop's next pass, never inside
  // this call. A thread without a manager is a fatal assertion "thrInst".
  void start(int ms);
  // Stops the timer if it is started (also when it waits to fire in the
  // current pass); else nothing.
  void cancel();
  bool isStarted() const { return manager_ != nullptr; }
  // Due time minus now, in 100-ns ticks (negative when overdue); only
  // meaningful while started.
  int64_t remaining() const;
  // The interval of the last start, in milliseconds.
  int interval() const { return interval_; }

private:
  friend class TimerManager;

  Timer* next_ = nullptr;
  Timer* prev_ = nullptr;
  int64_t due_ = 0;
  int32_t interval_ = 0;
  Callback* callback_;
  TimerManager* manager_ = nullptr;
};

// The thread's started timers in order of expiry (equal expiries in start
// order). Built by the thread's fd manager, which calls processTimers from
// its loop; the run-loop integration listens for a new earliest expiry.
class TimerManager {
public:
  class Callback {
  public:
    // The earliest expiry changed: ms until it (0 or more), -1 for none.
    virtual void nextTimeoutChanged(int ms) = 0;
    virtual ~Callback() {}
  };

  // Becomes the calling thread's current manager. Unless nested, the
  // thread must have none yet (fatal assertion "nested || !thrInst"); a
  // nested manager takes the thread's new timers until it is destroyed.
  explicit TimerManager(bool nested = false);
  // Cancels every timer; must be the thread's current manager (fatal
  // assertion "thrInst == this"); restores the previous one.
  virtual ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  // The calling thread's manager; fatal assertion "thrInst" when none.
  static TimerManager* current();
  // The calling thread's manager or null.
  static TimerManager* currentOrNull();

  // Milliseconds until the earliest timer, rounded up, 0..2147483647; 0
  // while timers wait to fire; -1 when no timer is started. The time used
  // is stored in *nowOut when given.
  int msUntilNextTimer(int64_t* nowOut = nullptr);
  // One pass: fires every due timer, earliest first. Returns -1 when no
  // timer is started, the ms until the earliest when none is due, else 0.
  // An exception from a callback passes out; the timers still waiting in
  // the pass fire in the next one.
  int processTimers();

  // The listener told of every new earliest expiry (null for none).
  void setListener(Callback* listener) { listener_ = listener; }

private:
  friend class Timer;

  void add(Timer* timer, int ms);
  void remove(Timer* timer);
  void insert(Timer* timer);
  void unlink(Timer* timer);
  int64_t checkClock(bool* jumpedOut = nullptr);
  void tellListener();

  TimerManager* previous_;
  Timer* head_ = nullptr;
  Timer* tail_ = nullptr;
  CircularVector<Timer*> runQueue_;
  Callback* listener_ = nullptr;
};

}  // namespace plat
