/*
 * Runs one-shot and repeating timers against the monotonic clock, with one TimerManager per
 * thread. Managers can be stacked through a thread_local pointer and previous_, and must be
 * destroyed on their thread in reverse order. Each manager keeps a doubly linked list sorted by
 * due ticks, plus a run queue of timers taken from the list during a pass. processTimers calls
 * each due timer's callback, then requeues it by its interval if the callback returned true and
 * did not restart it. checkClock gives the clock a plausibility limit and reschedules every timer
 * from now when the clock reports a jump. The listener hears the milliseconds until the head timer
 * whenever the head changes and after each pass.
 */
#include "tqcore/base/plat/Timer.h"

#include <climits>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Time.h"

namespace plat {

namespace {

thread_local TimerManager* thrInst = nullptr;

LogSrc timerLog("TimerManager");

// The latest plausible clock reading is this far beyond the earliest timer.
const int64_t kPlausibleTicks = 2400000000LL;  // 240 s

// Milliseconds from now until due, rounded up, 0..2147483647.
int msUntil(int64_t due, int64_t now) {
  // Rounds up, so a timer 1 tick away waits 1 ms: (1 + 9999) / 10000 = 1.
  int64_t ms = (due - now + (TicksPerMs - 1)) / TicksPerMs;
  if (ms < 0)
    return 0;
  return ms > INT_MAX ? INT_MAX : int(ms);
}

}  // namespace

void Timer::start(int ms) {
  cancel();
  TimerManager::current()->add(this, ms);
}

void Timer::cancel() {
  if (manager_)
    manager_->remove(this);
}

int64_t Timer::remaining() const {
  return due_ - monotonicNow();
}

TimerManager::TimerManager(bool nested) : previous_(thrInst) {
  PLAT_ASSERT(nested || !thrInst);
  thrInst = this;
}

TimerManager::~TimerManager() {
  while (head_)
    remove(head_);
  while (!runQueue_.empty())
    remove(runQueue_.front());
  PLAT_ASSERT(thrInst == this);
  thrInst = previous_;
}

TimerManager* TimerManager::current() {
  PLAT_ASSERT(thrInst);
  return thrInst;
}

TimerManager* TimerManager::currentOrNull() {
  return thrInst;
}

int64_t TimerManager::checkClock(bool* jumpedOut) {
  // With no timers pending, no limit is given.
  int64_t limit = head_ ? head_->due_ + kPlausibleTicks : -1;
  bool jumped = false;
  int64_t now = monotonicNow(limit, &jumped);
  if (jumpedOut)
    *jumpedOut = jumped;
  if (!jumped)
    return now;

  bool forwards = head_ && now > head_->due_;
  timerLog.info(forwards ? "Time has jumped forwards - restarting timers"
                         : "Time has moved backwards - restarting timers");
  // Every started timer counts its interval again from the new now.
  Timer* t = tail_;
  head_ = tail_ = nullptr;
  while (t) {
    Timer* prev = t->prev_;
    t->next_ = t->prev_ = nullptr;
    t->due_ = now + int64_t(t->interval_) * TicksPerMs;
    insert(t);
    t = prev;
  }
  // Timers already waiting in the run queue become due immediately.
  for (size_t i = 0; i < runQueue_.size(); i++)
    runQueue_[i]->due_ = now;
  return now;
}

void TimerManager::insert(Timer* timer) {
  // After every timer due at or before it, so equal times keep start order.
  Timer* after = tail_;
  while (after && after->due_ > timer->due_)
    after = after->prev_;
  timer->prev_ = after;
  timer->next_ = after ? after->next_ : head_;
  if (timer->next_)
    timer->next_->prev_ = timer;
  else
    tail_ = timer;
  if (after)
    after->next_ = timer;
  else
    head_ = timer;
}

void TimerManager::unlink(Timer* timer) {
  if (timer->prev_)
    timer->prev_->next_ = timer->next_;
  else
    head_ = timer->next_;
  if (timer->next_)
    timer->next_->prev_ = timer->prev_;
  else
    tail_ = timer->prev_;
  timer->next_ = timer->prev_ = nullptr;
}

void TimerManager::add(Timer* timer, int ms) {
  int64_t now = checkClock();
  timer->interval_ = ms;
  timer->due_ = now + int64_t(ms) * TicksPerMs;
  timer->manager_ = this;
  insert(timer);
  if (head_ == timer && listener_)
    tellListener();
}

void TimerManager::remove(Timer* timer) {
  bool wasHead = head_ == timer;
  // Only a listed timer is head or has a prev_. A timer that is queued or idle skips the unlink.
  if (wasHead || timer->prev_)
    unlink(timer);
  if (!runQueue_.empty()) {
    ptrdiff_t i = runQueue_.find(timer);
    if (i >= 0)
      runQueue_.erase(size_t(i));
  }
  timer->manager_ = nullptr;
  if (wasHead && listener_)
    tellListener();
}

void TimerManager::tellListener() {
  listener_->nextTimeoutChanged(head_ ? msUntil(head_->due_, monotonicNow()) : -1);
}

int TimerManager::msUntilNextTimer(int64_t* nowOut) {
  if (!head_ && runQueue_.empty())
    return -1;
  int64_t now = checkClock();
  if (nowOut)
    *nowOut = now;
  if (!runQueue_.empty())
    return 0;
  return msUntil(head_->due_, now);
}

int TimerManager::processTimers() {
  if (!head_ && runQueue_.empty())
    return -1;
  int64_t now = checkClock();
  // When nothing is due yet, the wait time is returned without running a pass.
  if (runQueue_.empty() && head_->due_ > now)
    return msUntil(head_->due_, now);

  // Timers left in the queue by a pass that a callback interrupted (an
  // exception, or this pass running inside an outer one) stay in front.
  while (head_ && head_->due_ <= now) {
    Timer* t = head_;
    unlink(t);
    runQueue_.pushBack(t);
  }

  while (!runQueue_.empty()) {
    Timer* t = runQueue_.front();
    runQueue_.popFront();
    t->manager_ = nullptr;
    // A callback that restarted its own timer has already set manager_, so that timer is not
    // rescheduled here.
    if (!t->callback_->handleTimeout(t) || t->manager_)
      continue;
    bool jumped = false;
    int64_t now2 = checkClock(&jumped);
    int64_t step = int64_t(t->interval_) * TicksPerMs;
    int64_t due = t->due_ + step;
    // An overrun does not trigger a burst of calls. For example, with an interval of 100 ms, due
    // at 1000 ms, and a callback ending at 1250 ms, the computed 1100 ms has passed, so the next
    // run is at 1350 ms.
    if (jumped || due <= now2)
      due = now2 + step;
    t->due_ = due;
    t->manager_ = this;
    insert(t);
  }

  if (listener_)
    tellListener();
  // After a pass the result is 0 and not a wait time; the listener gets the new wait.
  return 0;
}

}  // namespace plat
