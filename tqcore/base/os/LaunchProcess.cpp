// Starting children with fork and execve, waiting for them, and the
// process-wide reaper of children nobody waits for.
#include "tqcore/base/os/LaunchProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdManager.h"
#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/io/LoggedValue.h"
#include "tqcore/base/io/SecretName.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/os/SignalHandler.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/CmdLineSplit.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/FdInStream.h"

// The process environment, which buildEnv copies unless the configuration clears it.
extern char** environ;

namespace os {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("LaunchProcess");
  return src;
}
// Creates the log source during static initialisation instead of at its first use.
plat::LogSrc& forceLogSrc = logSrc();

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The characters of a plain option name. A name holding any other character, such as '/' or ':',
// counts as no name.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// The arguments as the launch line writes them, each value as
// io::loggedValue writes a value of its option's name. "-name=value" and
// "--name=value" keep "-name=" and write the value; so does "Name=value",
// which this program's own command line takes too, when Name is a plain
// name (no address or path). "-name" or "--name" alone, of a credential's
// name, hides the argument after it whole (when the option takes none, a
// harmless word is hidden). Every other argument may be an address that
// carries a ticket or password (a relaunch with a URI, a download): it is
// a value of no name, which keeps words and paths without "@", "?" or "#"
// as they are.
std::vector<std::string> loggedArgs(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  std::string valueOf;  // the credential option whose value comes next
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    if (!valueOf.empty()) {
      out.push_back(io::loggedValue(valueOf, arg));
      valueOf.clear();
      continue;
    }
    // The prefix length is 2 for "--token", 1 for "-v", and 0 for "Name=v" or a bare word. The
    // name runs from there to the first '=', or to the end.
    size_t nameStart = arg.compare(0, 2, "--") == 0 ? 2 : arg.compare(0, 1, "-") == 0 ? 1 : 0;
    size_t equals = arg.find('=');
    std::string name = arg.substr(nameStart, equals == std::string::npos ? std::string::npos
                                                                         : equals - nameStart);
    bool plainName = std::all_of(name.begin(), name.end(), isNameChar);
    bool secret = io::isSecretName(name);
    bool option = i > 0 && (nameStart > 0 || (equals != std::string::npos && plainName));
    // A bare credential flag is kept as written, and the argument after it is logged as that
    // name's value.
    if (option && equals == std::string::npos && secret) {
      out.push_back(arg);
      valueOf = name;
    } else if (option && equals != std::string::npos && (plainName || secret)) {
      out.push_back(arg.substr(0, equals + 1) + io::loggedValue(name, arg.substr(equals + 1)));
    } else {
      out.push_back(io::loggedValue("", arg));
    }
  }
  return out;
}

// The reaper of children that nobody waits for: reaps them on SIGCHLD.
class PidManager : public SignalHandler::Callback {
public:
  static PidManager& instance() {
    static PidManager manager;
    return manager;
  }
  ~PidManager() override {
    if (registered_) SignalHandler::instance().setCallback(SIGCHLD, this, false);
  }

  // Registers for SIGCHLD once the calling thread has a loop to deliver it.
  void listen() {
    if (!registered_ && io::FdManager::current()) {
      SignalHandler::instance().setCallback(SIGCHLD, this, true);
      registered_ = true;
    }
  }

  void add(pid_t pid) {
    pids_.push_back(pid);
    // Checking at once reaps a child that ended before this registration, whose SIGCHLD may
    // already have passed.
    handleSignal(0);
  }

  void handleSignal(int) override {
    // Each pid is polled with WNOHANG. A running child (0) stays. An ended one is logged and
    // dropped. An error, such as ECHILD when someone else reaped it, is logged and the pid is
    // dropped too. i advances only when nothing is erased.
    for (size_t i = 0; i < pids_.size();) {
      int ws = 0;
      pid_t r;
      do {
        r = waitpid(pids_[i], &ws, WNOHANG);
      } while (r < 0 && errno == EINTR);
      if (r == 0) {
        i++;
        continue;
      }
      if (r < 0)
        logSrc().error("waitpid(%lu) detached: %s", (unsigned long)pids_[i], strerror(errno));
      else
        logChildExit(logSrc(), pids_[i], "<detached>", ws);
      pids_.erase(pids_.begin() + long(i));
    }
  }

private:
  // The signal handler is made first, so that it outlives this object.
  PidManager() { SignalHandler::instance(); }
  std::vector<pid_t> pids_;
  bool registered_ = false;
};

// Closes every descriptor in [low, high] (the system call, else one by one
// up to the descriptor limit). Async-signal-safe.
void closeRange(unsigned low, unsigned high) {
  // close_range does it in one call. Otherwise the loop's limit is clamped to [10240, 100000], so
  // a reported limit of -1 or 1024 still scans up to 10239.
  if (low > high) return;
  if (close_range(low, high, 0) == 0) return;
  long limit = sysconf(_SC_OPEN_MAX);
  limit = std::min(std::max(limit, 10240L), 100000L);
  for (long fd = low; fd <= long(high) && fd < limit; fd++) close(int(fd));
}

// Closes every descriptor from max(from, 1) up, except keep (the pipe that
// reports a failed exec).
void closeFromInChild(int from, int keep) {
  // Descriptor 0 is never closed here. Example: from 3 with keep 7 closes 3–6 and then 8 upwards;
  // from 5 with keep 2 closes 5 upwards.
  unsigned low = unsigned(std::max(from, 1));
  if (keep >= int(low)) {
    closeRange(low, unsigned(keep) - 1);
    closeRange(unsigned(keep) + 1, ~0U);
  } else {
    closeRange(low, ~0U);
  }
}

// The lowest free descriptor from fd up. Async-signal-safe.
int nextFreeFd(int fd) {
  struct stat sb;
  while (fstat(fd, &sb) == 0) fd++;
  return fd;
}

// Reads until size bytes, end of file, or an error, retrying on EINTR. It returns false only on a
// read error; a short got means the writer closed early.
bool readFully(int fd, unsigned char* buf, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    ssize_t n = read(fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += size_t(n);
  }
  return true;
}

}  // namespace

// exit(3) gives 3, death by signal 9 gives -9, and anything else, such as a stop, gives -1.
int exitStatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return -WTERMSIG(waitStatus);
  return -1;
}

void logChildExit(plat::LogSrc& log, pid_t pid, const char* name, int ws) {
  // A zero exit status is not logged. Signals are named when signalName knows them.
  if (WIFEXITED(ws)) {
    if (WEXITSTATUS(ws) != 0)
      log.debug("child %lu (%s) exited with status %d", (unsigned long)pid, name, WEXITSTATUS(ws));
  } else if (WIFSIGNALED(ws)) {
    const char* sigName = signalName(WTERMSIG(ws));
    if (sigName)
      log.debug("child %lu (%s) exited with signal %s", (unsigned long)pid, name, sigName);
    else
      log.debug("child %lu (%s) exited with signal %d", (unsigned long)pid, name, WTERMSIG(ws));
  }
}

PidCleanup::~PidCleanup() {
  if (pid_ < 0) return;
  // This blocks until the child ends. Errors are logged because a destructor must not throw.
  try {
    reap(nullptr, 0);
  } catch (const plat::Exception& e) {
    logSrc().error("~PidCleanup: %s", e.str());
  }
}

bool PidCleanup::reap(int* status, int options) {
  int ws = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &ws, options);
  } while (r < 0 && errno == EINTR);
  if (r < 0) throw plat::SystemException("waitpid", errno);
  // False only when options hold WNOHANG and the child is still running. After a reap, pid_ is -1,
  // so the destructor does nothing.
  if (r == 0) return false;
  logChildExit(logSrc(), pid_, name_.empty() ? "<unknown>" : name_.c_str(), ws);
  if (status) *status = exitStatusOf(ws);
  pid_ = -1;
  return true;
}

LaunchProcess::LaunchProcess(const Config& cfg) : cfg_(cfg) {}

LaunchProcess::~LaunchProcess() {
  // With dl 1, a started child nobody waited for goes to the process-wide reaper. Clearing
  // childDup_ closes descriptors prepared for a child that never started.
  if (cfg_.dl == 1 && pid_.pid() >= 0) addPidToReap(pid_.release());
  childDup_.clear();
}

void LaunchProcess::redirectFile(bool input, int childFd, const char* path, bool append) {
  int flags = input ? O_RDONLY : O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
  // Opened close-on-exec so that no other child inherits it. The child gets it by dup2 onto
  // childFd, and runChild clears the flag on the target. A created file has mode 0600.
  plat::UniqueFd fd(open(path, flags | O_CLOEXEC, 0600));
  if (!fd) throw plat::SystemExceptionFmt("open(%s)", errno, path);
  childDup_[childFd] = std::move(fd);
}

plat::UniqueFd LaunchProcess::makeChildPipe(int side, int* childFd) {
  int fds[2];
  makePipe(fds);
  plat::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  // Side 0 gives the child the read end, side 1 the write end. With *childFd < 0, the child keeps
  // the end under its own number, which is written back.
  plat::UniqueFd& childEnd = side == 0 ? readEnd : writeEnd;
  plat::UniqueFd& parentEnd = side == 0 ? writeEnd : readEnd;
  if (*childFd < 0) *childFd = childEnd.get();
  childDup_[*childFd] = std::move(childEnd);
  // The child closes the end this process keeps first of all, so it holds no copy that would stop
  // end of file from reaching either side.
  closeInChild_.insert(parentEnd.get());
  return std::move(parentEnd);
}

plat::UniqueFd LaunchProcess::makeChildSocket(int childFd) {
  int fds[2];
  makeSocketPair(fds);
  plat::UniqueFd parentEnd(fds[0]);
  // fds[1] goes to the child; fds[0] stays here and is listed for closing in the child.
  childDup_[childFd] = plat::UniqueFd(fds[1]);
  closeInChild_.insert(parentEnd.get());
  return parentEnd;
}

void LaunchProcess::redirectDup2(int from, int to) {
  auto i = childDup_.find(from);
  PLAT_ASSERT_MSG(i != childDup_.end(), "redirectDup2: fd %d not redirected", from);
  // A separate close-on-exec copy, so each entry of childDup_ owns its own descriptor and none is
  // closed twice.
  childDup_[to] = plat::UniqueFd(dupCloexec(i->second.get()));
}

void LaunchProcess::redirectFd(int childFd, plat::UniqueFd fd) { childDup_[childFd] = std::move(fd); }

void LaunchProcess::openDevNull(int childFd, bool input) {
  redirectFile(input, childFd, "/dev/null", false);
}

void LaunchProcess::prepareArgs() {
  // A LaunchProcess starts only once.
  PLAT_ASSERT(!used_);
  if (cfg_.searchPath && !cfg_.args.empty())
    cfg_.args[0] = getProgramPath(cfg_.args[0].c_str(), false, true).str();
  if (!cfg_.args.empty()) PLAT_ASSERT(isAbsolutePath(cfg_.args[0]));
  used_ = true;
  // Without root, a configuration that requires elevation is a programming error.
  if (geteuid() != 0) PLAT_ASSERT(!cfg_.requireElevation());
  if (cfg_.uid != 0) {
    // Running as another user needs real and effective root. Example: uid 501 with args
    // {/bin/tool, x}, the tool being its own helper, becomes {/bin/tool, -setuidhelper, 501,
    // /bin/tool, x}.
    PLAT_ASSERT(getuid() == 0 && geteuid() == 0);
    std::string helper = cfg_.useOwnSetuidHelper ? getModuleFileName() : cfg_.args[0];
    cfg_.args.insert(cfg_.args.begin(), {helper, "-setuidhelper", std::to_string(cfg_.uid)});
  }
  plat::DString line;
  // The logged line masks credentials through loggedArgs; the raw arguments are never logged.
  for (const std::string& arg : loggedArgs(cfg_.args)) plat::appendQuotedArg(line, arg.c_str());
  logSrc().debug("Launching %s", line.str());
}

std::vector<std::string> LaunchProcess::buildEnv() const {
  // Configured variables go in first and emplace never overwrites them. Names in unsetEnv and
  // entries without '=' are dropped. With clearEnv only the configured ones remain. The map orders
  // the result by name.
  std::map<std::string, std::string> env = cfg_.env;
  if (!cfg_.clearEnv) {
    for (char** e = environ; e && *e; e++) {
      const char* eq = strchr(*e, '=');
      if (!eq) continue;
      std::string name(*e, size_t(eq - *e));
      if (std::find(cfg_.unsetEnv.begin(), cfg_.unsetEnv.end(), name) != cfg_.unsetEnv.end())
        continue;
      env.emplace(name, eq + 1);  // a variable set in the configuration wins
    }
  }
  std::vector<std::string> out;
  for (const auto& v : env) out.push_back(v.first + "=" + v.second);
  return out;
}

void LaunchProcess::reportChildError(int errorPipe, int err, const char* text) {
  // The report is the error as four bytes, most significant first, then a length byte, then at
  // most 255 bytes of text. Example: err 13 with "dup2" gives 00 00 00 0D 04 'd' 'u' 'p' '2', nine
  // bytes. _exit skips the atexit handlers and stdio buffers copied by fork.
  unsigned char buf[4 + 1 + 255];
  size_t len = strlen(text);
  if (len > 255) len = 255;
  buf[0] = (unsigned char)(unsigned(err) >> 24);
  buf[1] = (unsigned char)(unsigned(err) >> 16);
  buf[2] = (unsigned char)(unsigned(err) >> 8);
  buf[3] = (unsigned char)unsigned(err);
  buf[4] = (unsigned char)len;
  memcpy(buf + 5, text, len);
  ssize_t ignored = write(errorPipe, buf, 5 + len);
  (void)ignored;
  _exit(1);
}

// In the new child: only the prepared arrays and system calls from here on.
void LaunchProcess::runChild(ChildPlan& plan) {
  int errorPipe = plan.errorPipe;
  int* pairs = plan.pairs;
  int nPairs = plan.nPairs;
  SignalHandler::resetInChild(*plan.blocked);
  // Ends kept by this process are closed first, so none of them survives into the program.
  for (int i = 0; i < plan.nClose; i++) close(plan.closeList[i]);

  // Move the error pipe, and every source that another pair overwrites,
  // above every descriptor in use before anything is overwritten.
  int next = plan.highest + 1;
  for (int i = 0; i < nPairs; i++) {
    // This is needed only when the error pipe's number is also a target, because the dup2 onto it
    // would replace the pipe. dup2 clears close-on-exec on the copy, so the flag is set again;
    // otherwise a successful exec would keep the pipe open and the parent's read would block.
    if (pairs[2 * i] == errorPipe) {
      next = nextFreeFd(next);
      if (dup2(errorPipe, next) < 0) reportChildError(errorPipe, errno, "dup2");
      errorPipe = next++;
      fcntl(errorPipe, F_SETFD, FD_CLOEXEC);
      break;
    }
  }
  for (int i = 0; i < nPairs; i++) {
    for (int j = 0; j < nPairs; j++) {
      // A source equal to another pair's target would be overwritten before being copied, so it is
      // moved first. Example: pairs {1←4, 4←5}: 4 is copied above highest, and the first pair uses
      // the copy.
      if (j != i && pairs[2 * j] == pairs[2 * i + 1]) {
        next = nextFreeFd(next);
        if (dup2(pairs[2 * i + 1], next) < 0) reportChildError(errorPipe, errno, "dup2");
        pairs[2 * i + 1] = next++;
        break;
      }
    }
  }
  for (int i = 0; i < nPairs; i++) {
    if (pairs[2 * i + 1] != pairs[2 * i] && dup2(pairs[2 * i + 1], pairs[2 * i]) < 0)
      reportChildError(errorPipe, errno, "dup2");
  }
  for (int i = 0; i < nPairs; i++) {
    int target = pairs[2 * i], source = pairs[2 * i + 1];
    // Sources are closed once copied. Clearing close-on-exec on each target matters when source
    // and target are the same number and dup2 was skipped.
    if (source != target) close(source);
    if (fcntl(target, F_SETFD, 0) < 0) reportChildError(errorPipe, errno, "fcntl");
  }
  // The error pipe is spared so that a later failure still gets reported.
  if (cfg_.closeFrom >= 0) closeFromInChild(cfg_.closeFrom, errorPipe);
  if (preExec_) preExec_->preExec(*this, errorPipe);
  // With no program, the child is a plain fork and ends here with status 0.
  if (!plan.argv[0]) _exit(0);
  restoreFileLimit(true);
  execve(plan.argv[0], plan.argv, plan.envp);
  // execve returns only when it fails.
  reportChildError(errorPipe, errno, plan.execError);
}

// The first child of a double fork: a new session, then the grandchild
// goes on as the child and the first child ends at once.
void LaunchProcess::runDetached(ChildPlan& plan) {
  // The parent waits only for this first child. The grandchild inherits the error pipe, so its
  // exec failure still reaches the parent.
  setsid();
  pid_t pid = fork();
  if (pid < 0) reportChildError(plan.errorPipe, errno, "fork");
  if (pid == 0) runChild(plan);
  _exit(0);
}

bool LaunchProcess::start() {
  prepareArgs();

  std::vector<char*> argv;
  // Every array the child uses is built before the fork, since runChild may not allocate.
  for (std::string& arg : cfg_.args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = buildEnv();
  std::vector<char*> envp;
  for (std::string& v : envStrings) envp.push_back(&v[0]);
  envp.push_back(nullptr);
  plat::String execError;
  // %.120s caps the path so the text fits the 255-byte report.
  if (!cfg_.args.empty()) execError = plat::String::format("execve(%.120s)", cfg_.args[0].c_str());

  // Stdin and stdout default to /dev/null; stderr gets no default here.
  if (!childDup_.count(0)) openDevNull(0, true);
  if (!childDup_.count(1)) openDevNull(1, false);

  int ep[2];
  makePipe(ep);
  plat::UniqueFd errRead(ep[0]), errWrite(ep[1]);

  ChildPlan plan;
  plan.errorPipe = errWrite.get();
  // highest covers every descriptor the plan names, so numbers from highest+1 upwards are free for
  // runChild's moves.
  plan.highest = errWrite.get();
  std::vector<int> pairs, closeList(closeInChild_.begin(), closeInChild_.end());
  for (const auto& dup : childDup_) {
    pairs.push_back(dup.first);
    pairs.push_back(dup.second.get());
    plan.highest = std::max({plan.highest, dup.first, dup.second.get()});
  }
  for (int fd : closeList) plan.highest = std::max(plan.highest, fd);
  plan.pairs = pairs.data();
  plan.nPairs = int(childDup_.size());
  plan.closeList = closeList.data();
  plan.nClose = int(closeList.size());
  plan.argv = argv.data();
  plan.envp = envp.data();
  plan.execError = execError.str();

  SignalHandler::BlockState blocked;
  // The child inherits this blocked mask, and resetInChild restores the handling before anything
  // else runs there.
  SignalHandler::instance().blockSignals(blocked);
  plan.blocked = &blocked;
  pid_t pid = fork();
  if (pid == 0) {
    if (cfg_.dl == 2)
      runDetached(plan);
    else
      runChild(plan);
  }
  // errno is saved before restore() can change it.
  int forkErrno = errno;
  // The signals stay blocked only while the child is being made.
  blocked.restore();
  if (pid < 0) throw plat::SystemException("fork", forkErrno);

  std::string name = cfg_.args.empty() ? "<forked>" : cfg_.args[0];
  // With dl 2, the first child ends at once and is waited for here. The grandchild is not this
  // process's child, so pid_ stays unset.
  if (cfg_.dl == 2) {
    int ws;
    pid_t r;
    do {
      r = waitpid(pid, &ws, 0);
    } while (r < 0 && errno == EINTR);
    PLAT_ASSERT(r == pid);
  } else {
    pid_.set(pid, name);
  }
  // Closes this process's copies of the child's descriptors. errWrite must be closed before
  // reading, or the pipe never reaches end of file after a successful exec.
  childDup_.clear();
  closeInChild_.clear();
  errWrite.reset();
  readChildError(errRead.get());
  return true;
}

void LaunchProcess::readChildError(int errorPipe) {
  unsigned char buf[4 + 1 + 255];
  size_t got = 0;
  // A read failure is only logged; the child may well be running.
  if (!readFully(errorPipe, buf, 5, got)) {
    logSrc().error("%s", plat::SystemException("read", errno).str());
    return;
  }
  if (got == 0) return;  // closed by a successful exec
  size_t len = got == 5 ? buf[4] : 0;
  size_t textGot = 0;
  // Fewer than five header bytes, or text shorter than its length byte, is logged as a short
  // report, and the start then counts as done.
  if (got < 5 || !readFully(errorPipe, buf + 5, len, textGot) || textGot < len) {
    logSrc().error("LaunchProcess: short error report from the child");
    return;
  }
  // Decodes most significant byte first, the inverse of reportChildError.
  int err = int((unsigned(buf[0]) << 24) | (unsigned(buf[1]) << 16) | (unsigned(buf[2]) << 8) | buf[3]);
  std::string text((const char*)buf + 5, len);
  // The child ends right after its report; reap it now so that a failed
  // start leaves no zombie whoever owns this object.
  if (pid_.pid() >= 0) {
    try {
      pid_.reap(nullptr, 0);
    } catch (const plat::Exception& e) {
      logSrc().error("%s", e.str());
    }
  }
  // The child's step ("dup2", "fcntl", "fork" or "execve(<path>)") with its errno.
  throw plat::SystemException(text.c_str(), err);
}

io::IoPtr LaunchProcess::startWithPipeIo(const std::vector<int>& childFds) {
  PLAT_ASSERT(!childFds.empty());
  plat::UniqueFd parentEnd = makeChildSocket(childFds[0]);
  // Further numbers get copies of the same socket. For example, {0, 1} makes the child's stdin and
  // stdout one socket.
  for (size_t i = 1; i < childFds.size(); i++) redirectDup2(childFds[0], childFds[i]);
  start();
  return io::IoPtr(new io::FdIo(parentEnd.release()));
}

std::unique_ptr<rdr::FdInStreamOwn> LaunchProcess::startWithOutput() {
  // Stderr goes to /dev/null; only stdout reaches the returned stream.
  redirectFile(false, 2, "/dev/null", false);
  int childFd = 1;
  plat::UniqueFd readEnd = makeChildPipe(1, &childFd);
  start();
  return std::unique_ptr<rdr::FdInStreamOwn>(new rdr::FdInStreamOwn(readEnd.release()));
}

void LaunchProcess::redirectOutputToFile(const char* path, bool append) {
  redirectFile(false, 1, path, append);
  // Stderr becomes a copy of stdout's file descriptor, so both streams share one file offset.
  redirectDup2(1, 2);
}

int LaunchProcess::runForOutput(std::string& out, int timeoutMs) {
  int childFd = 1;
  plat::UniqueFd readEnd = makeChildPipe(1, &childFd);
  start();
  const int64_t ticksPerMs = 10000;
  int64_t deadline = plat::monotonicNow() + int64_t(timeoutMs) * ticksPerMs;
  // msLeft rounds up, so 15000 ticks left is 2 ms, and a passed deadline gives 0.
  auto msLeft = [&] {
    int64_t left = (deadline - plat::monotonicNow() + ticksPerMs - 1) / ticksPerMs;
    return int(std::max<int64_t>(0, std::min<int64_t>(left, INT32_MAX)));
  };
  bool ended = false;
  while (!ended && msLeft() > 0) {
    pollfd p = {readEnd.get(), POLLIN, 0};
    int n = poll(&p, 1, msLeft());
    if (n < 0 && errno != EINTR) throw plat::SystemException("poll", errno);
    // On a timeout or EINTR the loop rechecks the time. A read failing with EINTR or EAGAIN also
    // just loops.
    if (n <= 0) continue;
    char buf[4096];
    ssize_t got = read(readEnd.get(), buf, sizeof(buf));
    if (got < 0 && errno != EINTR && errno != EAGAIN) throw plat::SystemException("read", errno);
    if (got == 0) ended = true;
    if (got > 0) out.append(buf, size_t(got));
  }
  int status = -1;
  // After end of file, at least 1 ms is given, so a deadline reached just then still checks once
  // for the exit.
  if (ended && wait(std::max(msLeft(), 1), &status)) return status;
  // Nobody would wait for it otherwise: end the child before giving up.
  killPid(pid_.pid(), SIGKILL);
  pid_.reap(nullptr, 0);
  throw plat::TimedOut("Timed out waiting for process to exit");
}

bool LaunchProcess::wait(int timeoutMs, int* status) {
  if (pid_.pid() < 0) throw plat::Exception("LaunchProcess: process detached or not started");
  // A negative timeout blocks until the exit; 0 polls once.
  if (timeoutMs < 0) return pid_.reap(status, 0);
  if (timeoutMs == 0) return pid_.reap(status, WNOHANG);
  // With a handler for SIGCHLD the sleep below ends when a child does.
  PidManager::instance().listen();
  const int64_t ticksPerMs = 10000;
  int64_t deadline = plat::monotonicNow() + int64_t(timeoutMs) * ticksPerMs;
  // Each sleep step is a tenth of the timeout, held to 50–1000 ms: 3000 gives 300, 200 gives 50,
  // 60000 gives 1000. The first pass does not sleep, and the last step is cut to the time left.
  int interval = std::min(std::max(timeoutMs / 10, 50), 1000);
  int sleepMs = 0;
  for (;;) {
    if (sleepMs > 0) {
      struct timeval tv = {sleepMs / 1000, (sleepMs % 1000) * 1000};
      // select with no descriptors works as a sleep that a signal can end early (EINTR).
      if (select(0, nullptr, nullptr, nullptr, &tv) < 0 && errno != EINTR)
        throw plat::SystemException("select", errno);
    }
    if (pid_.reap(status, WNOHANG)) return true;
    int64_t left = deadline - plat::monotonicNow();
    int64_t leftMs = (left + ticksPerMs - 1) / ticksPerMs;
    sleepMs = int(std::min<int64_t>(leftMs, interval));
    // Under 1 ms left means a timeout while the child still runs.
    if (sleepMs < 1) return false;
  }
}

std::unique_ptr<ProcessMonitor> LaunchProcess::detach(ProcessMonitor::Callback* cb) {
  if (pid_.pid() < 0) throw plat::Exception("LaunchProcess: process detached or not started");
  std::string name = cfg_.args.empty() ? "<forked>" : cfg_.args[0];
  // dl 2 keeps the destructor from handing this pid to the reaper; the monitor owns it now.
  cfg_.dl = 2;
  return std::unique_ptr<ProcessMonitor>(new ProcessMonitor(pid_.release(), cb, name));
}

int runProcessAndWait(const std::vector<std::string>& args) {
  LaunchProcess::Config cfg;
  cfg.args = args;
  cfg.searchPath = true;
  LaunchProcess process(cfg);
  // The child writes to this process's stdout and stderr through copies. Without this, fd 1 would
  // get /dev/null.
  process.redirectFd(1, plat::UniqueFd(dupCloexec(1)));
  process.redirectFd(2, plat::UniqueFd(dupCloexec(2)));
  process.start();
  int status = -1;
  process.wait(-1, &status);
  return status;
}

void launchProcessDetached(const std::vector<std::string>& args) {
  LaunchProcess::Config cfg;
  cfg.args = args;
  // A double fork: the program runs in a new session, and start returns once the first child has
  // ended.
  cfg.dl = 2;
  LaunchProcess(cfg).start();
}

void ensureStandardFds() {
  for (int fd = 0; fd <= 2; fd++) {
    // Skips a descriptor that is open, or whose check failed for a reason other than EBADF.
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDWR);  // the lowest free number: fd
    // Numbers 0 to fd-1 were handled first, so open normally returns fd. Any other number is
    // closed again.
    if (opened >= 0 && opened != fd) close(opened);
  }
}

void closeFdsFrom(int first, const std::set<int>& keep) {
  unsigned low = unsigned(std::max(first, 0));
  // keep is ordered, so the gaps between kept numbers are closed in turn. Example: first 3 with
  // keep {5, 9} closes 3–4, 6–8 and 10 upwards. Kept numbers below first are ignored.
  for (int fd : keep) {
    if (fd < int(low)) continue;
    if (fd > int(low)) closeRange(low, unsigned(fd) - 1);
    low = unsigned(fd) + 1;
  }
  closeRange(low, ~0U);
}

void killPid(pid_t pid, int sig) {
  // kill with 0 or a negative pid signals process groups, so only a positive pid is allowed.
  PLAT_ASSERT(pid > 0);
  if (::kill(pid, sig) == 0) return;
  const char* name = signalName(sig);
  if (name) throw plat::SystemExceptionFmt("kill(%ld,%s)", errno, long(pid), name);
  throw plat::SystemExceptionFmt("kill(%ld,%d)", errno, long(pid), sig);
}

void addPidToReap(pid_t pid) {
  PidManager& manager = PidManager::instance();
  // Listening starts before the add, so later SIGCHLDs reach the manager. add's immediate check
  // covers a child that has already ended.
  manager.listen();
  manager.add(pid);
}

}  // namespace os
