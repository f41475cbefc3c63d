// io::IoRunLoopManager: the fd manager of a thread whose loop is a
// CoreFoundation run loop. Each watched descriptor becomes a CFSocket
// run-loop source and all plat::Timers of the thread one CFRunLoopTimer,
// so that the run loop delivers every event on its thread, one at a time.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "CoreFoundation/CFRunLoop.h"
#include "CoreFoundation/CFSocket.h"
#include "tqcore/base/io/FdManager.h"
#include "tqcore/base/plat/Timer.h"

namespace io {

class IoRunLoopManager : public FdManager, public plat::TimerManager::Callback {
public:
  // Becomes the thread's fd manager (the thread must have none) on the
  // thread's run loop, with its timer scheduled in kCFRunLoopCommonModes.
  IoRunLoopManager();
  // Removes every socket and mode, then tells the remaining handlers
  // fdManagerGone.
  ~IoRunLoopManager() override;

  // add: schedules the timer and every socket source in mode too (and the
  // sources made later); otherwise takes them out of mode again.
  void addMode(CFStringRef mode, bool add = true);

  // Moves the run-loop timer to fire in ms milliseconds (negative: leaves
  // the date alone); either way the timer counts as re-armed.
  virtual void rearmTimer(int ms);
  // The thread's earliest plat::Timer changed: re-arms for it.
  void nextTimeoutChanged(int ms) override;

protected:
  // One record per handler that wants at least one event.
  struct SockInfo {
    int fd;
    FdHandler* handler;
    CFOptionFlags callBackTypes;  // the call-backs believed enabled
    CFSocketRef socket;
    CFRunLoopSourceRef source;
    IoRunLoopManager* manager;
  };

  // Read or accept asks for the read call-back; write for the write
  // call-back, and the connect call-back too while the handler is
  // connecting. except and notify are ignored. Answers false. A handler
  // neither registered nor recorded is a fatal assertion.
  bool platformSetInterest(FdHandler* handler, bool read, bool write, bool except, bool accept,
                           bool notify) override;

  std::map<FdHandler*, std::unique_ptr<SockInfo>> socks;
  CFRunLoopRef runLoop;
  CFRunLoopTimerRef timer;
  bool rearmed = false;
  std::vector<CFStringRef> modes;

private:
  typedef std::map<FdHandler*, std::unique_ptr<SockInfo>>::iterator SockIter;

  SockInfo* createSockInfo(FdHandler* handler);
  void removeSockInfo(SockIter it);
  void runDispatch();
  static void socketCallOut(CFSocketRef s, CFSocketCallBackType type, CFDataRef address,
                            const void* data, void* info);
  static void timerCallOut(CFRunLoopTimerRef timer, void* info);
};

}  // namespace io
