// os::ProcessMonitor watches one child and reports its exit once, on the
// loop thread, through SIGCHLD delivered by os::SignalHandler.
#pragma once

#include <sys/types.h>

#include <string>

#include "tqcore/base/os/PidCleanup.h"
#include "tqcore/base/os/SignalHandler.h"
#include "tqcore/base/plat/Timer.h"

namespace os {

class ProcessMonitor : public SignalHandler::Callback, public plat::Timer::Callback {
public:
  class Callback {
  public:
    virtual ~Callback() {}
    // status: the exit code, minus the signal number, or -1.
    virtual void processExited(ProcessMonitor* monitor, int status) = 0;
  };

  // Watches pid (a child of this process) and tells cb (may be null) of
  // its exit. A child that ended before the call is reported too, from a
  // 0 ms timer. Needs the thread's fd manager.
  ProcessMonitor(pid_t pid, Callback* cb, const std::string& name);
  // Stops watching, then waits for a child not yet reaped.
  ~ProcessMonitor() override;

  // Sends sig to the child; without one nothing happens. When kill fails
  // the error is logged and the child handed to the reaper.
  void kill(int sig);

  // Stops watching and gives the child up without waiting for it; the
  // caller takes it over (os::addPidToReap). -1 when there is none.
  pid_t release();

  pid_t pid() const { return pid_.pid(); }

  void handleSignal(int sig) override;
  bool handleTimeout(plat::Timer* timer) override;

private:
  PidCleanup pid_;
  Callback* callback_;
  plat::Timer timer_;
};

}  // namespace os
