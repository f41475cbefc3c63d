#include "CoreFoundation/CFRunLoop.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "CoreFoundation/CFInternal.h"

using cfstandin::Ref;
using cfstandin::textOf;

const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFRunLoopMode kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

namespace cfstandin {
class ReadyDescriptor;
}

struct __CFRunLoop : cfstandin::Object {
  struct Mode {
    std::vector<Ref<__CFRunLoopSource>> sources;
    std::vector<Ref<__CFRunLoopTimer>> timers;
  };

  std::map<std::string, Mode> modes;  // entries are never erased
  std::set<std::string> commonModes;
  Mode common;  // what was added to kCFRunLoopCommonModes
  pthread_t thread;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<bool> stopRequested{false};
  // CFStandInRunLoopGetDescriptor's descriptor, made on first use.
  std::unique_ptr<cfstandin::ReadyDescriptor> ready;

  __CFRunLoop();
  ~__CFRunLoop();
};

namespace {

const double kForever = std::numeric_limits<double>::infinity();

[[noreturn]] void fatal(const char* what) {
  fprintf(stderr, "CoreFoundation: %s: errno %d\n", what, errno);
  abort();
}

}  // namespace

// The readiness descriptor of a loop: an epoll set holding the wake-up
// pipe, a timerfd set to the earliest common timer, and the descriptor of
// each common socket source with the events it waits for. Level-triggered,
// so it stays readable until what is ready has been served.
class cfstandin::ReadyDescriptor {
public:
  explicit ReadyDescriptor(int wakeRead) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (epoll_ < 0 || timer_ < 0)
      fatal("epoll_create1/timerfd_create");
    add(wakeRead, EPOLLIN);
    add(timer_, EPOLLIN);
  }
  ~ReadyDescriptor() {
    close(timer_);
    close(epoll_);
  }
  ReadyDescriptor(const ReadyDescriptor&) = delete;
  ReadyDescriptor& operator=(const ReadyDescriptor&) = delete;

  int fd() const { return epoll_; }

  // Brings the set in line with the common sources and timers.
  void update(const __CFRunLoop::Mode& common) {
    std::map<int, uint32_t> wanted;
    for (const Ref<__CFRunLoopSource>& s : common.sources) {
      short events = s->valid ? socketPollEvents(s->socket) : 0;
      uint32_t epollEvents = 0;
      if (events & POLLIN)
        epollEvents |= EPOLLIN;
      if (events & POLLOUT)
        epollEvents |= EPOLLOUT;
      if (epollEvents)
        wanted[socketDescriptor(s->socket)] |= epollEvents;
    }
    for (auto it = watched_.begin(); it != watched_.end();) {
      if (wanted.count(it->first)) {
        ++it;
        continue;
      }
      // Fails harmlessly when the descriptor was closed meanwhile.
      epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
      it = watched_.erase(it);
    }
    unpollable_ = false;
    for (const auto& entry : wanted) {
      auto it = watched_.find(entry.first);
      if (it != watched_.end() && it->second == entry.second)
        continue;
      if (set(entry.first, entry.second))
        watched_[entry.first] = entry.second;
      else
        unpollable_ = true;
    }
    armTimer(common);
  }

private:
  bool add(int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    return epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0;
  }

  // Watches fd for events, whether it was in the set or not (it may have
  // left it by being closed); false when epoll cannot watch it.
  bool set(int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0)
      return true;
    return errno == ENOENT && add(fd, events);
  }

  // The timerfd expires when the earliest common timer is due, at once
  // when a descriptor cannot be watched (as poll(2) finds regular files
  // and closed descriptors ready), and never without timers. Setting it
  // also clears a past expiry.
  void armTimer(const __CFRunLoop::Mode& common) {
    double earliest = kForever;
    for (const Ref<__CFRunLoopTimer>& t : common.timers)
      if (t->valid && !t->firing)
        earliest = std::min(earliest, t->deadline);
    itimerspec spec{};
    if (unpollable_) {
      spec.it_value.tv_nsec = 1;
    } else if (earliest != kForever) {
      double rel = earliest - monotonicSeconds();
      // Rounded up to the microsecond: never before the timer is due.
      long long us = rel <= 0 ? 0 : (long long) std::ceil(rel * 1e6);
      if (us <= 0) {
        spec.it_value.tv_nsec = 1;
      } else {
        spec.it_value.tv_sec = time_t(us / 1000000);
        spec.it_value.tv_nsec = long(us % 1000000) * 1000;
      }
    }
    if (timerfd_settime(timer_, 0, &spec, nullptr) != 0)
      fatal("timerfd_settime");
  }

  int epoll_ = -1;
  int timer_ = -1;
  std::map<int, uint32_t> watched_;  // source descriptors in the set
  bool unpollable_ = false;
};

namespace {

// Keeps rl's readiness descriptor (when it has one) in line after a change
// of its common sources or timers, or of what they wait for.
void readinessChanged(__CFRunLoop* rl) {
  if (rl && rl->ready)
    rl->ready->update(rl->common);
}

std::vector<Ref<__CFRunLoopSource>>& itemsOf(__CFRunLoop::Mode& m, __CFRunLoopSource*) {
  return m.sources;
}
std::vector<Ref<__CFRunLoopTimer>>& itemsOf(__CFRunLoop::Mode& m, __CFRunLoopTimer*) {
  return m.timers;
}

template <typename T>
bool contains(const std::vector<Ref<T>>& v, const T* item) {
  for (const Ref<T>& r : v)
    if (r == item)
      return true;
  return false;
}

template <typename T>
void addTo(std::vector<Ref<T>>& v, T* item) {
  if (contains(v, item))
    return;
  v.emplace_back(item);
  item->memberships++;
}

template <typename T>
bool removeFrom(std::vector<Ref<T>>& v, T* item) {
  auto it = std::find_if(v.begin(), v.end(), [item](const Ref<T>& r) { return r == item; });
  if (it == v.end())
    return false;
  Ref<T> hold(std::move(*it));
  v.erase(it);
  if (--item->memberships == 0)
    item->loop = nullptr;
  return true;
}

bool isCommon(const std::string& mode) {
  return mode == textOf(kCFRunLoopCommonModes);
}

template <typename T>
void addItem(__CFRunLoop* rl, T* item, CFRunLoopMode modeRef) {
  if (!item->valid || (item->loop && item->loop != rl))
    return;
  item->loop = rl;
  const std::string& mode = textOf(modeRef);
  if (isCommon(mode)) {
    addTo(itemsOf(rl->common, item), item);
    for (const std::string& m : rl->commonModes)
      addTo(itemsOf(rl->modes[m], item), item);
  } else {
    addTo(itemsOf(rl->modes[mode], item), item);
  }
  readinessChanged(rl);
}

template <typename T>
void removeItem(__CFRunLoop* rl, T* item, CFRunLoopMode modeRef) {
  Ref<T> hold(item);
  const std::string& mode = textOf(modeRef);
  if (isCommon(mode)) {
    if (removeFrom(itemsOf(rl->common, item), item))
      for (const std::string& m : rl->commonModes)
        removeFrom(itemsOf(rl->modes[m], item), item);
  } else {
    auto it = rl->modes.find(mode);
    if (it != rl->modes.end())
      removeFrom(itemsOf(it->second, item), item);
  }
  readinessChanged(rl);
}

template <typename T>
void removeEverywhere(__CFRunLoop* rl, T* item) {
  Ref<T> hold(item);
  removeFrom(itemsOf(rl->common, item), item);
  for (auto& entry : rl->modes)
    removeFrom(itemsOf(entry.second, item), item);
  readinessChanged(rl);
}

template <typename T>
bool containsItem(__CFRunLoop* rl, T* item, CFRunLoopMode modeRef) {
  const std::string& mode = textOf(modeRef);
  if (isCommon(mode))
    return contains(itemsOf(rl->common, item), item);
  auto it = rl->modes.find(mode);
  return it != rl->modes.end() && contains(itemsOf(it->second, item), item);
}

// Holds the thread's loop; the reference is dropped when the thread ends.
struct ThreadLoop {
  __CFRunLoop* loop = nullptr;
  ~ThreadLoop() {
    if (loop)
      CFRelease(loop);
  }
};
thread_local ThreadLoop threadLoop;

void drainWakeUps(int fd) {
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

// After a timer's call-out (also when it threw): a date set by the call-out
// is kept; a one-shot timer ends; a repeating one moves on by whole
// intervals to the first date after now.
void finishFiring(__CFRunLoopTimer* t, unsigned long datesBefore) noexcept {
  t->firing = false;
  if (!t->valid || t->dateSets != datesBefore) {
    readinessChanged(t->loop);
    return;
  }
  if (t->interval <= 0) {
    CFRunLoopTimerInvalidate(t);
    return;
  }
  double now = cfstandin::monotonicSeconds();
  double periods = 1;
  if (t->deadline + t->interval <= now)
    periods = std::floor((now - t->deadline) / t->interval) + 1;
  t->deadline += periods * t->interval;
  t->fireDate += periods * t->interval;
  readinessChanged(t->loop);
}

void fireTimer(__CFRunLoopTimer* t) {
  Ref<__CFRunLoopTimer> hold(t);
  struct Finish {
    __CFRunLoopTimer* t;
    unsigned long dates;
    ~Finish() { finishFiring(t, dates); }
  } finish{t, t->dateSets};
  t->firing = true;
  readinessChanged(t->loop);
  t->callout(t, t->context.info);
}

// Fires the timers of mode that are due, earliest first (creation order
// among equal dates); a timer moved or removed by an earlier call-out of
// the same round is checked again before it fires.
void fireDueTimers(__CFRunLoop* rl, __CFRunLoop::Mode& mode) {
  double now = cfstandin::monotonicSeconds();
  std::vector<Ref<__CFRunLoopTimer>> due;
  for (const Ref<__CFRunLoopTimer>& t : mode.timers)
    if (t->valid && !t->firing && t->deadline <= now)
      due.push_back(t);
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a->fireDate != b->fireDate ? a->fireDate < b->fireDate : a->serial < b->serial;
  });
  for (const Ref<__CFRunLoopTimer>& t : due) {
    if (rl->stopRequested.load())
      return;
    if (t->valid && !t->firing && t->deadline <= now && contains(mode.timers, t.get()))
      fireTimer(t.get());
  }
}

// Sets when the timer is next due, as absolute time and on the monotonic
// clock that waiting uses.
void setFireDate(__CFRunLoopTimer* t, CFAbsoluteTime fireDate) {
  t->fireDate = fireDate;
  t->deadline = cfstandin::monotonicSeconds() + (fireDate - CFAbsoluteTimeGetCurrent());
}

// Milliseconds to wait: until the run's deadline or the earliest timer of
// the mode, rounded up; -1 for no limit.
int waitMs(__CFRunLoop::Mode& mode, double deadline) {
  double target = deadline;
  for (const Ref<__CFRunLoopTimer>& t : mode.timers)
    if (t->valid && !t->firing)
      target = std::min(target, t->deadline);
  if (target == kForever)
    return -1;
  double ms = std::ceil((target - cfstandin::monotonicSeconds()) * 1000.0);
  if (ms <= 0)
    return 0;
  return ms >= INT_MAX ? INT_MAX : int(ms);
}

// Waits for the mode's sockets (and the wake-up pipe) and serves those that
// became ready; true when a call-out ran.
bool waitAndServe(__CFRunLoop* rl, __CFRunLoop::Mode& mode, int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<__CFRunLoopSource*> polled;
  fds.reserve(mode.sources.size() + 1);
  polled.reserve(mode.sources.size());
  fds.push_back(pollfd{rl->wakeRead, POLLIN, 0});
  for (const Ref<__CFRunLoopSource>& s : mode.sources) {
    short events = s->valid ? cfstandin::socketPollEvents(s->socket) : 0;
    if (events) {
      fds.push_back(pollfd{cfstandin::socketDescriptor(s->socket), events, 0});
      polled.push_back(s.get());
    }
  }
  int n = poll(fds.data(), fds.size(), timeoutMs);
  if (n <= 0) {
    if (n < 0 && errno != EINTR && errno != EAGAIN)
      fatal("poll");
    return false;
  }
  if (fds[0].revents)
    drainWakeUps(rl->wakeRead);

  std::vector<std::pair<Ref<__CFRunLoopSource>, short>> ready;
  for (size_t i = 1; i < fds.size(); i++)
    if (fds[i].revents)
      ready.emplace_back(Ref<__CFRunLoopSource>(polled[i - 1]), fds[i].revents);
  bool handled = false;
  for (auto& entry : ready) {
    if (rl->stopRequested.load())
      break;
    __CFRunLoopSource* s = entry.first.get();
    if (s->valid && contains(mode.sources, s))
      handled |= cfstandin::socketPerform(s->socket, entry.second);
  }
  return handled;
}

CFRunLoopRunResult runInMode(__CFRunLoop* rl, const std::string& modeName, double seconds,
                             bool returnAfterSourceHandled) {
  Ref<__CFRunLoop> hold(*rl);
  // A run ends with the readiness descriptor up to date, also when a
  // call-out threw: an expired timerfd is re-armed for what is left.
  struct Resync {
    __CFRunLoop* rl;
    ~Resync() { readinessChanged(rl); }
  } resync{rl};
  if (rl->stopRequested.exchange(false))
    return kCFRunLoopRunStopped;
  // Entries of the map are never erased, so the mode stays put while
  // call-outs add and remove sources, timers and modes.
  auto found = rl->modes.find(modeName);
  if (found == rl->modes.end())
    return kCFRunLoopRunFinished;
  __CFRunLoop::Mode& mode = found->second;
  double start = cfstandin::monotonicSeconds();
  double deadline = seconds >= 1e12 ? kForever : start + std::max(seconds, 0.0);

  for (;;) {
    if (mode.sources.empty() && mode.timers.empty()) {
      // Nothing to wake for: a wake-up must not leave the readiness
      // descriptor readable (a stop is carried by its flag).
      drainWakeUps(rl->wakeRead);
      return kCFRunLoopRunFinished;
    }
    fireDueTimers(rl, mode);
    if (rl->stopRequested.exchange(false))
      return kCFRunLoopRunStopped;
    if (mode.sources.empty() && mode.timers.empty())
      return kCFRunLoopRunFinished;
    bool handled = waitAndServe(rl, mode, waitMs(mode, deadline));
    if (rl->stopRequested.exchange(false))
      return kCFRunLoopRunStopped;
    if (handled && returnAfterSourceHandled)
      return kCFRunLoopRunHandledSource;
    if (cfstandin::monotonicSeconds() >= deadline) {
      fireDueTimers(rl, mode);
      if (rl->stopRequested.exchange(false))
        return kCFRunLoopRunStopped;
      return kCFRunLoopRunTimedOut;
    }
  }
}

}  // namespace

__CFRunLoop::__CFRunLoop()
    : Object(&cfstandin::deleteObject<__CFRunLoop>), thread(pthread_self()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    fatal("pipe2");
  wakeRead = fds[0];
  wakeWrite = fds[1];
  commonModes.insert(textOf(kCFRunLoopDefaultMode));
  modes[textOf(kCFRunLoopDefaultMode)];
  // AppKit's modal panel mode is common too, so that modal runs serve what
  // was scheduled in the common modes.
  commonModes.insert("NSModalPanelRunLoopMode");
  modes["NSModalPanelRunLoopMode"];
}

__CFRunLoop::~__CFRunLoop() {
  auto forget = [](Mode& m) {
    for (auto& s : m.sources) {
      s->loop = nullptr;
      s->memberships = 0;
    }
    for (auto& t : m.timers) {
      t->loop = nullptr;
      t->memberships = 0;
    }
  };
  forget(common);
  for (auto& entry : modes)
    forget(entry.second);
  ready.reset();
  close(wakeRead);
  close(wakeWrite);
}

__CFRunLoopSource::__CFRunLoopSource(__CFSocket* s, CFIndex o)
    : Object(&cfstandin::deleteObject<__CFRunLoopSource>), socket(s), order(o) {
  CFRetain(socket);
}

__CFRunLoopSource::~__CFRunLoopSource() {
  cfstandin::socketSourceGone(socket, this);
  CFRelease(socket);
}

__CFRunLoopTimer::~__CFRunLoopTimer() {
  if (context.release)
    context.release(context.info);
}

CFRunLoopRef CFRunLoopGetCurrent() {
  if (!threadLoop.loop)
    threadLoop.loop = new __CFRunLoop;
  return threadLoop.loop;
}

void CFRunLoopRun() {
  for (;;) {
    CFRunLoopRunResult r = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, false);
    if (r == kCFRunLoopRunStopped || r == kCFRunLoopRunFinished)
      return;
  }
}

CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled) {
  return runInMode(CFRunLoopGetCurrent(), textOf(mode), seconds, returnAfterSourceHandled);
}

void CFRunLoopStop(CFRunLoopRef rl) {
  rl->stopRequested.store(true);
  if (!pthread_equal(rl->thread, pthread_self()))
    CFRunLoopWakeUp(rl);
}

void CFRunLoopWakeUp(CFRunLoopRef rl) {
  char byte = 1;
  // A full pipe already wakes the loop; the byte may be dropped.
  ssize_t r = write(rl->wakeWrite, &byte, 1);
  (void) r;
}

void CFRunLoopAddCommonMode(CFRunLoopRef rl, CFRunLoopMode modeRef) {
  const std::string& mode = textOf(modeRef);
  if (isCommon(mode) || !rl->commonModes.insert(mode).second)
    return;
  __CFRunLoop::Mode& m = rl->modes[mode];
  for (auto& s : rl->common.sources)
    addTo(m.sources, s.get());
  for (auto& t : rl->common.timers)
    addTo(m.timers, t.get());
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
  addItem(rl, source, mode);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
  removeItem(rl, source, mode);
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
  return containsItem(rl, source, mode);
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
  Ref<__CFRunLoopSource> hold(source);
  source->valid = false;
  if (source->loop)
    removeEverywhere(source->loop, source);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
  return source->valid;
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags flags,
                                       CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
  static std::atomic<unsigned long> serials{0};
  auto* t = new __CFRunLoopTimer;
  t->interval = interval;
  t->flags = flags;
  t->order = order;
  t->callout = callout;
  t->context = context ? *context : CFRunLoopTimerContext{};
  if (t->context.retain)
    t->context.info = const_cast<void*>(t->context.retain(t->context.info));
  t->serial = serials.fetch_add(1);
  setFireDate(t, fireDate);
  return t;
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  addItem(rl, timer, mode);
}

void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  removeItem(rl, timer, mode);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  return containsItem(rl, timer, mode);
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
  setFireDate(timer, fireDate);
  timer->dateSets++;
  readinessChanged(timer->loop);
}

int CFStandInRunLoopGetDescriptor(CFRunLoopRef rl) {
  if (!rl->ready) {
    rl->ready.reset(new cfstandin::ReadyDescriptor(rl->wakeRead));
    rl->ready->update(rl->common);
  }
  return rl->ready->fd();
}

void cfstandin::sourceInterestChanged(__CFRunLoopSource* source) {
  readinessChanged(source->loop);
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
  return timer->fireDate;
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer) {
  return timer->interval;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
  Ref<__CFRunLoopTimer> hold(timer);
  timer->valid = false;
  if (timer->loop)
    removeEverywhere(timer->loop, timer);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
  return timer->valid;
}
