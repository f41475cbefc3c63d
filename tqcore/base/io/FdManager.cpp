/*
 * Keeps, per thread, the registered handlers and the pending and running queues of readers and
 * writers. Each queue is a vector sorted by pointer, so membership is a binary search and no
 * handler appears twice. Constructing a manager makes it the thread's current one; destroying it
 * restores the one it replaced. Concrete loops detect ready descriptors, call queueRead or
 * queueWrite, then dispatch, which runs timers and drains the queues through servePending.
 * registerHandler and setInterest take handlers off the queues, so one that leaves or loses
 * interest during a pass is not called from it.
 */
#include "tqcore/base/io/FdManager.h"

#include <unistd.h>

#include <algorithm>
#include <functional>

namespace io {

namespace {

// Top of the thread's chain of managers; each manager keeps the one it replaced in previous_.
thread_local FdManager* thrManager = nullptr;

typedef std::vector<FdHandler*> HandlerList;

// The lists are sets kept sorted by handler identity.
bool insertSorted(HandlerList& list, FdHandler* h) {
  auto it = std::lower_bound(list.begin(), list.end(), h, std::less<FdHandler*>());
  // Already present: the list is unchanged and false is returned, which makes queueRead and
  // queueWrite idempotent.
  if (it != list.end() && *it == h)
    return false;
  list.insert(it, h);
  return true;
}

void eraseSorted(HandlerList& list, FdHandler* h) {
  auto it = std::lower_bound(list.begin(), list.end(), h, std::less<FdHandler*>());
  if (it != list.end() && *it == h)
    list.erase(it);
}

}  // namespace

FdManager::FdManager(bool nested)
    : timers_(nested), wakeTimer_(this), previous_(thrManager) {
  thrManager = this;
}

FdManager::~FdManager() {
  // Pops before calling, so a handler that unregisters inside fdManagerGone is already out of the
  // list and is told only once.
  while (!handlers_.empty()) {
    FdHandler* h = handlers_.back();
    handlers_.pop_back();
    // noexcept: an exception here ends the process.
    [h]() noexcept { h->fdManagerGone(); }();
  }
  thrManager = previous_;
  wakeTimer_.cancel();
}

FdManager* FdManager::current() {
  return thrManager;
}

void FdManager::registerHandler(FdHandler* handler, bool add) {
  if (add) {
    insertSorted(handlers_, handler);
    return;
  }
  // Interest is withdrawn only for a registered handler; the erases then remove it from all five
  // lists.
  if (isRegistered(handler))
    setInterest(handler, false, false, false, false, false);
  eraseSorted(handlers_, handler);
  eraseSorted(pendingRead_, handler);
  eraseSorted(pendingWrite_, handler);
  eraseSorted(runningRead_, handler);
  eraseSorted(runningWrite_, handler);
}

bool FdManager::setInterest(FdHandler* handler, bool read, bool write, bool except,
                            bool accept, bool notify) {
  // Read, accept and except all lead to fdReadable, so a handler leaves the read queues only when
  // all three are off.
  if (!read && !accept && !except) {
    eraseSorted(pendingRead_, handler);
    eraseSorted(runningRead_, handler);
  }
  if (!write) {
    eraseSorted(pendingWrite_, handler);
    eraseSorted(runningWrite_, handler);
  }
  return platformSetInterest(handler, read, write, except, accept, notify);
}

bool FdManager::platformSetInterest(FdHandler*, bool, bool, bool, bool, bool notify) {
  return !notify;
}

bool FdManager::isRegistered(FdHandler* handler) const {
  return findHandler(handler) != handlers_.end();
}

std::vector<FdHandler*>::const_iterator FdManager::findHandler(FdHandler* handler) const {
  auto it = std::lower_bound(handlers_.begin(), handlers_.end(), handler, std::less<FdHandler*>());
  return it != handlers_.end() && *it == handler ? it : handlers_.end();
}

void FdManager::queueRead(FdHandler* handler) {
  insertSorted(pendingRead_, handler);
}

void FdManager::queueWrite(FdHandler* handler) {
  insertSorted(pendingWrite_, handler);
}

void FdManager::unqueueWrite(FdHandler* handler) {
  eraseSorted(pendingWrite_, handler);
}

void FdManager::wake() {
  wakeTimer_.start(0);
}

bool FdManager::handleTimeout(plat::Timer*) {
  return false;
}

void FdManager::servePending(HandlerList& pending, HandlerList& running,
                             void (FdHandler::*call)()) {
  if (running.empty()) {
    // Usual case: the whole pending list becomes the running one, leaving pending empty for
    // handlers queued during this pass.
    pending.swap(running);
  } else {
    // Left over by a pass that an exception cut short: served now, with
    // what was queued since, each once.
    for (FdHandler* h : pending)
      insertSorted(running, h);
    pending.clear();
  }
  // Each handler is popped before its call, so one removed from running by an earlier handler is
  // not called. An exception leaves the unreached rest in running for the next pass.
  while (!running.empty()) {
    FdHandler* h = running.back();
    running.pop_back();
    (h->*call)();
  }
}

void FdManager::dispatch() {
  try {
    timers_.processTimers();
    servePending(pendingRead_, runningRead_, &FdHandler::fdReadable);
    servePending(pendingWrite_, runningWrite_, &FdHandler::fdWritable);
  } catch (...) {
    // The handlers not reached yet are served in the next pass; make sure
    // one comes soon (a reader queued without a descriptor event, as after
    // a throwing timer, would otherwise wait for an unrelated event).
    if (!runningRead_.empty() || !runningWrite_.empty() || !pendingRead_.empty() ||
        !pendingWrite_.empty())
      wake();
    throw;
  }
}

void FdManager::closeAllExcept(int fd) {
  // Negative descriptors are skipped. The handlers stay registered and keep the closed numbers in
  // fd.
  for (FdHandler* h : handlers_)
    if (h->fd >= 0 && h->fd != fd)
      close(h->fd);
}

}  // namespace io
