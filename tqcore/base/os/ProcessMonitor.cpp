// Watching one child for its exit.
#include "tqcore/base/os/ProcessMonitor.h"

#include <signal.h>
#include <sys/wait.h>

#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/plat/LogSrc.h"

namespace os {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("ProcessMonitor");
  return src;
}
plat::LogSrc& forceLogSrc = logSrc();

}  // namespace

ProcessMonitor::ProcessMonitor(pid_t pid, Callback* cb, const std::string& name)
    : pid_(pid, name), callback_(cb), timer_(this) {
  SignalHandler::instance().setCallback(SIGCHLD, this, true);
  timer_.start(0);
}

ProcessMonitor::~ProcessMonitor() {
  SignalHandler::instance().setCallback(SIGCHLD, this, false);
  timer_.cancel();
}

pid_t ProcessMonitor::release() {
  SignalHandler::instance().setCallback(SIGCHLD, this, false);
  timer_.cancel();
  return pid_.release();
}

void ProcessMonitor::handleSignal(int) {
  try {
    int status = -1;
    if (pid_.pid() >= 0 && pid_.reap(&status, WNOHANG) && callback_)
      callback_->processExited(this, status);  // may delete this object
  } catch (const plat::Exception& e) {
    logSrc().error("%s", e.str());
  }
}

bool ProcessMonitor::handleTimeout(plat::Timer*) {
  handleSignal(0);
  return false;
}

void ProcessMonitor::kill(int sig) {
  if (pid_.pid() < 0) return;
  try {
    killPid(pid_.pid(), sig);
  } catch (const plat::Exception& e) {
    logSrc().error("%s", e.str());
    callback_ = nullptr;
    addPidToReap(pid_.release());
  }
}

}  // namespace os
