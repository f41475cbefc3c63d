// os::LaunchProcess starts one child program with fork and execve, with a
// chosen environment and chosen descriptors wired into the child; an exec
// failure in the child is thrown in the parent. A started child is always
// waited for, handed to an os::ProcessMonitor, or given to the
// process-wide reaper, so that none is left as a zombie. The privileged
// helper runs installer commands with it, and the pipe launch builds on it.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tqcore/base/os/PidCleanup.h"
#include "tqcore/base/os/ProcessMonitor.h"
#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace rdr {
class FdInStreamOwn;
}
namespace io {
class IoPtr;
}

namespace os {

class LaunchProcess : public plat::NonCopyable {
public:
  struct Config {
    // Program path first (absolute, unless searchPath).
    std::vector<std::string> args;
    // 0: the owner waits; 1: the reaper takes the child when this object
    // goes; 2: detached by a double fork, never a child of this process.
    int dl = 0;
    bool elevate = false;
    // Text for the elevation dialog; null for none.
    plat::String prompt;
    // Arguments launchers place after their own ones.
    std::vector<std::string> trailingArgs;
    // Target user id for the set-user helper; 0 for none.
    unsigned uid = 0;
    bool useOwnSetuidHelper = true;
    // Variables set in the child, over the inherited ones.
    std::map<std::string, std::string> env;
    // Inherited variables dropped.
    std::vector<std::string> unsetEnv;
    // The parent's environment is not inherited.
    bool clearEnv = false;
    // Every descriptor from this number up is closed in the child; -1: none.
    int closeFrom = -1;
    // The pipe launchers add no pipe argument.
    bool noPipeArg = false;
    // args[0] is looked up on PATH.
    bool searchPath = false;

    bool requireElevation() const { return elevate; }
  };

  // Runs in the child just before exec. Only async-signal-safe calls are
  // allowed; a failure may be reported on errorPipe with reportChildError.
  class PreExec {
  public:
    virtual ~PreExec() {}
    virtual void preExec(LaunchProcess& process, int errorPipe) = 0;
  };

  explicit LaunchProcess(const Config& cfg);
  // With dl 1 and a child, the child goes to the reaper; with dl 0 an
  // unreaped child is waited for.
  ~LaunchProcess();

  void setPreExec(PreExec* hook) { preExec_ = hook; }

  // Redirections, before start. The child's childFd reads (input) or
  // writes the file at path, opened close-on-exec; output files are made
  // with mode 0600 and truncated, or appended to.
  void redirectFile(bool input, int childFd, const char* path, bool append);
  // A new pipe: the parent gets the returned end, the child the other on
  // *childFd (-1: the end keeps its own number, which is stored back).
  // side 0: the child reads; 1: the child writes.
  plat::UniqueFd makeChildPipe(int side, int* childFd);
  // A new socket pair: the parent gets the returned end, the child the
  // other on childFd.
  plat::UniqueFd makeChildSocket(int childFd);
  // The child's to becomes a duplicate of what its from gets; from must be
  // redirected already (fatal assertion otherwise).
  void redirectDup2(int from, int to);
  // The child's childFd becomes fd, which this object now owns.
  void redirectFd(int childFd, plat::UniqueFd fd);

  // Starts the child; true once started. Failures throw: a missing program
  // on PATH "%s does not exist or is not executable" (ENOENT), a failed
  // fork "fork", a failed exec "execve(<program>)" with the child's errno.
  // The signal mask is the same afterwards on every path. It first logs
  // "Launching <arguments>" (debug), with the value of every option
  // written as io::loggedValue writes a value of its name: hidden whole
  // for a credential's name ("--token <redacted>", "-apiKey=<redacted>",
  // "Password=<redacted>"), else without what its addresses carry
  // ("-Proxy=<redacted>@proxy:3128"); every other argument as a value of no
  // name ("#00ff00" stays).
  bool start();

  // One new socket pair: the first of childFds gets the child's end, the
  // others duplicates of it; starts; returns an io::FdIo on this
  // process's end.
  io::IoPtr startWithPipeIo(const std::vector<int>& childFds);

  // The child's standard error goes to "/dev/null", its standard output to
  // a new pipe; starts; returns the pipe's reading end as a stream.
  std::unique_ptr<rdr::FdInStreamOwn> startWithOutput();

  // Descriptor 1 writes the file at path (truncated, or appended to) and
  // descriptor 2 is a duplicate of it.
  void redirectOutputToFile(const char* path, bool append);

  // Starts the child with its standard output into a pipe, collects it
  // into out and waits for the child, all within timeoutMs; returns the
  // exit status. A child not done by then is killed, reaped, and
  // plat::TimedOut "Timed out waiting for process to exit" is thrown.
  int runForOutput(std::string& out, int timeoutMs);

  // Waits up to timeoutMs (negative: no limit, 0: one look) for the child
  // to end; true with *status (exit code, minus the signal number, or -1)
  // once reaped. Without a child: plat::Exception "LaunchProcess: process
  // detached or not started".
  bool wait(int timeoutMs, int* status);

  // Hands the child to a new ProcessMonitor (owned by the caller), which
  // reports its exit to cb; this object forgets it. Without a child: as
  // wait.
  std::unique_ptr<ProcessMonitor> detach(ProcessMonitor::Callback* cb);

  pid_t pid() const { return pid_.pid(); }
  const Config& config() const { return cfg_; }

  // In the child: writes errno (4 bytes, big-endian), the text's length
  // (1 byte, at most 255) and the text in one write, then exits with
  // status 1.
  [[noreturn]] static void reportChildError(int errorPipe, int err, const char* text);

private:
  void prepareArgs();
  std::vector<std::string> buildEnv() const;
  void openDevNull(int childFd, bool input);
  // Everything the child needs, prepared before fork.
  struct ChildPlan {
    int errorPipe;
    int highest;       // the highest descriptor in use
    int* pairs;        // (child descriptor, source) pairs
    int nPairs;
    const int* closeList;
    int nClose;
    char* const* argv;
    char* const* envp;
    const char* execError;
    const SignalHandler::BlockState* blocked;
  };
  [[noreturn]] void runChild(ChildPlan& plan);
  [[noreturn]] void runDetached(ChildPlan& plan);
  void readChildError(int errorPipe);

  Config cfg_;
  PreExec* preExec_ = nullptr;
  std::map<int, plat::UniqueFd> childDup_;
  std::set<int> closeInChild_;
  PidCleanup pid_;
  bool used_ = false;
};

// Runs args (looked up on PATH) with this process's standard output and
// error, waits without limit and returns the exit status.
int runProcessAndWait(const std::vector<std::string>& args);
// Starts args fully detached (double fork) and does not wait.
void launchProcessDetached(const std::vector<std::string>& args);

// kill(pid, sig); pid < 1 is a fatal assertion. Failure throws
// plat::SystemException "kill(<pid>,<signal name>)".
void killPid(pid_t pid, int sig);
// Gives pid to the process-wide reaper, which reaps it at once when it has
// ended and later on SIGCHLD (delivered once the calling thread has an fd
// manager).
void addPidToReap(pid_t pid);

// Opens "/dev/null" on any of descriptors 0, 1 and 2 that is closed, so
// that what this process (and its children) open later does not land there.
void ensureStandardFds();
// Closes every descriptor from first up except those in keep.
void closeFdsFrom(int first, const std::set<int>& keep);

// The status callers see: the exit code, minus the signal number, or -1.
int exitStatusOf(int waitStatus);

}  // namespace os
