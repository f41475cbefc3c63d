// io::FdManager: the per-thread registry of watched descriptors and of the
// handlers due to be called, owner of the thread's plat::TimerManager.
// I/O objects find it with io::FdManager::current() and register with it;
// the concrete loops are io::FdSelectManager and io::IoRunLoopManager.
#pragma once

#include <vector>

#include "tqcore/base/io/FdHandler.h"
#include "tqcore/base/plat/Timer.h"

namespace io {

class FdManager : public plat::Timer::Callback {
public:
  // Builds the thread's timer manager (nested as given) and becomes the
  // thread's fd manager, remembering the previous one. Unless nested, the
  // thread must have no timer manager yet (fatal assertion).
  explicit FdManager(bool nested);
  // Tells every registered handler fdManagerGone, once each (an exception
  // from it terminates the process), restores the previous manager and
  // destroys the timer manager.
  ~FdManager() override;
  FdManager(const FdManager&) = delete;
  FdManager& operator=(const FdManager&) = delete;

  // The calling thread's manager, null when it has none (callers treat
  // null as the fatal assertion "fdMgr").
  static FdManager* current();

  // add: registers the handler (once). Otherwise unregisters it: its
  // interest is withdrawn and it leaves every pending and running list,
  // so it is not called again.
  void registerHandler(FdHandler* handler, bool add);
  // Sets what the handler waits for; all false watches nothing. A handler
  // that loses read (read, accept, except) or write interest also leaves
  // the matching pending and running lists. Returns the loop's answer
  // (the select loop: !notify; the run loop: false).
  bool setInterest(FdHandler* handler, bool read, bool write, bool except, bool accept,
                   bool notify);

  // Queues the handler for fdReadable or fdWritable in the next pass (at
  // most once per list). Outside of a descriptor event, wake() too.
  void queueRead(FdHandler* handler);
  void queueWrite(FdHandler* handler);
  // Takes the handler off the pending write list.
  void unqueueWrite(FdHandler* handler);
  // Starts the wake timer with 0 ms, so that the loop's next wait does not
  // block and queued handlers are served.
  void wake();

  // One pass: the due timers, then the handlers queued for reading, then
  // those queued for writing. A handler queued during the pass is served
  // in the next one; one that leaves a list is not called from it. An
  // exception from a handler or timer passes out; the handlers and timers
  // it cut off are served in the next pass, which the wake timer brings.
  void dispatch();

  // Closes the descriptor of every registered handler but fd (in a
  // freshly forked child).
  void closeAllExcept(int fd);

  plat::TimerManager& timerManager() { return timers_; }

  // The wake timer expired: nothing to do, the pass that follows serves
  // the queues.
  bool handleTimeout(plat::Timer* timer) override;

protected:
  // What the concrete loop does with interest; the base answers !notify.
  virtual bool platformSetInterest(FdHandler* handler, bool read, bool write, bool except,
                                   bool accept, bool notify);
  bool isRegistered(FdHandler* handler) const;
  // The handler's place in handlers(), or handlers().end().
  std::vector<FdHandler*>::const_iterator findHandler(FdHandler* handler) const;
  const std::vector<FdHandler*>& handlers() const { return handlers_; }

private:
  typedef std::vector<FdHandler*> HandlerList;
  void servePending(HandlerList& pending, HandlerList& running, void (FdHandler::*call)());

  HandlerList handlers_;
  HandlerList pendingRead_, pendingWrite_;
  HandlerList runningRead_, runningWrite_;
  plat::TimerManager timers_;
  plat::Timer wakeTimer_;
  FdManager* previous_;
};

}  // namespace io
