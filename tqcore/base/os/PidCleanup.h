// os::PidCleanup: a child's process id and the name its log lines use;
// it reaps the child and, when destroyed with a child still there, waits
// for it, so that the owner of a pid never leaves a zombie.
#pragma once

#include <sys/types.h>

#include <string>

#include "tqcore/base/plat/NonCopyable.h"

namespace plat {
class LogSrc;
}

namespace os {

class PidCleanup : public plat::NonCopyable {
public:
  PidCleanup() {}
  PidCleanup(pid_t pid, const std::string& name) : pid_(pid), name_(name) {}
  // Waits for a child not yet reaped; an error is logged.
  ~PidCleanup();

  void set(pid_t pid, const std::string& name) { pid_ = pid; name_ = name; }
  // Forgets the pid without reaping it.
  pid_t release() { pid_t p = pid_; pid_ = -1; return p; }

  // waitpid with options (retried on EINTR); true when the child was
  // reaped, with *status as os::exitStatusOf gives it. A child that failed
  // or was killed is logged "child %lu (%s) exited with status|signal %s".
  // Errors throw plat::SystemException "waitpid".
  bool reap(int* status, int options);

  pid_t pid() const { return pid_; }
  const std::string& name() const { return name_; }

private:
  pid_t pid_ = -1;
  std::string name_;
};

// Logs a child that did not exit with 0 at the debugging level.
void logChildExit(plat::LogSrc& log, pid_t pid, const char* name, int waitStatus);

}  // namespace os
