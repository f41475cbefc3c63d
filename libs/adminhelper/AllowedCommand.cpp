#include "libs/adminhelper/AllowedCommand.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Security/PackageSignature.h"
#include "libs/adminhelper/InstallCommand.h"
#include "libs/adminhelper/SystemNames.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/plat/Select.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace tqSetup {

namespace {

const char* const Echo = "/bin/echo";

// Where the file a command names sits among its arguments; npos when the
// command has none. Throws "Command not allowed" for a command outside the
// shapes.
struct Shape {
  size_t file = std::string::npos;
  bool isPackage = false;
};

Shape matchShape(const std::vector<std::string>& args) {
  Shape shape;
  size_t skip = !args.empty() && args[0] == Echo ? 1 : 0;
  if (args.size() == 5 + skip) {
    std::vector<std::string> install(args.begin() + long(skip), args.end());
    if (install == getInstallCommand(install[2].c_str())) {
      shape.file = skip + 2;
      shape.isPackage = true;
      return shape;
    }
  }
  std::string server = serverExecutable();
  if (args == std::vector<std::string>{server, "-service", "-showexistingstatus"})
    return shape;
  if (args.size() == 4 && args[0] == server && args[1] == "-service" && args[2] == "-joincloud") {
    shape.file = 3;
    return shape;
  }
  throw plat::Exception("Command not allowed");
}

// Not blocking: a FIFO put in the file's place must not hold the helper.
const int OpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
// How long the child that opens a file as the requester may take.
const int OpenAsUserMs = 10000;

[[noreturn]] void throwOpenError(const std::string& path, const os::PeerCred& user, int error) {
  throw plat::SystemExceptionFmt("open(%s) as uid %u", error, path.c_str(), unsigned(user.uid));
}

// The child's part: takes on user (and only its group), opens path and
// sends the descriptor, or the errno alone, over to. Only system calls: the
// parent may have threads.
// The message of the hand-over: an int of data (the errno, 0 with a
// descriptor) and room for one descriptor.
struct FdMessage {
  explicit FdMessage(int* data) {
    memset(&msg, 0, sizeof msg);
    memset(&control, 0, sizeof control);
    iov.iov_base = data;
    iov.iov_len = sizeof *data;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control.buffer;
    msg.msg_controllen = sizeof control.buffer;
  }
  FdMessage(const FdMessage&) = delete;
  FdMessage& operator=(const FdMessage&) = delete;

  struct msghdr msg;
  struct iovec iov;
  union {
    char buffer[CMSG_SPACE(sizeof(int))];
    struct cmsghdr align;
  } control;
};

// The child's part: takes on user (and only its group), opens path and
// sends the descriptor, or the errno alone, over to. Only system calls: the
// parent may have threads.
[[noreturn]] void openInChild(int to, const char* path, const os::PeerCred& user) {
  int error = 0;
  int fd = -1;
  if (setgroups(1, &user.gid) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)
    error = errno;
  else if ((fd = open(path, OpenFlags | O_CLOEXEC)) < 0)
    error = errno;
  FdMessage message(&error);
  if (fd >= 0) {
    struct cmsghdr* cmsg = CMSG_FIRSTHDR(&message.msg);
    cmsg->cmsg_level = SOL_SOCKET;
    cmsg->cmsg_type = SCM_RIGHTS;
    cmsg->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(cmsg), &fd, sizeof fd);
  } else {
    message.msg.msg_control = nullptr;
    message.msg.msg_controllen = 0;
  }
  _exit(sendmsg(to, &message.msg, 0) == ssize_t(sizeof error) ? 0 : 1);
}

// The descriptor (or errno) the child sent; EIO when none came in time.
plat::UniqueFd receiveOpened(int from, int* error) {
  *error = EIO;
  if (!io::waitFd(from, OpenAsUserMs, true, false)) return plat::UniqueFd();
  int sent = EIO;
  FdMessage message(&sent);
  ssize_t n;
  do {
    n = recvmsg(from, &message.msg, 0);
  } while (n < 0 && errno == EINTR);
  plat::UniqueFd fd;
  struct cmsghdr* cmsg = n > 0 ? CMSG_FIRSTHDR(&message.msg) : nullptr;
  if (cmsg && cmsg->cmsg_level == SOL_SOCKET && cmsg->cmsg_type == SCM_RIGHTS &&
      cmsg->cmsg_len == CMSG_LEN(sizeof(int))) {
    int received;
    memcpy(&received, CMSG_DATA(cmsg), sizeof received);
    fd.reset(received);
    fcntl(received, F_SETFD, FD_CLOEXEC);
  }
  if (n == ssize_t(sizeof sent)) *error = fd ? 0 : sent;
  return *error == 0 ? std::move(fd) : plat::UniqueFd();
}

// Opens path for reading with user's rights, so that the kernel checks
// what that user may read, not what root may. Someone else's identity is
// taken on by a child that hands the descriptor back.
plat::UniqueFd openAsUser(const std::string& path, const os::PeerCred& user) {
  if (user.uid == geteuid() && user.gid == getegid()) {
    plat::UniqueFd fd(open(path.c_str(), OpenFlags | O_CLOEXEC));
    if (!fd) throwOpenError(path, user, errno);
    return fd;
  }
  int pair[2];
  os::makeSocketPair(pair);
  plat::UniqueFd ours(pair[0]), theirs(pair[1]);
  pid_t pid = fork();
  if (pid < 0) throw plat::SystemException("fork", errno);
  if (pid == 0) openInChild(theirs.get(), path.c_str(), user);
  theirs.reset();
  int error;
  plat::UniqueFd fd = receiveOpened(ours.get(), &error);
  if (error == EIO) kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (!fd) throwOpenError(path, user, error);
  return fd;
}

}  // namespace

std::string serverExecutable() {
  return plat::pathJoin(systemNames().serverDir, "zivuzuderiz").str();
}

AllowedCommand::AllowedCommand(const std::vector<std::string>& args, const os::PeerCred& requester)
    : args_(args), requester_(requester) {
  Shape shape = matchShape(args_);
  if (shape.file == std::string::npos) return;
  std::string pattern = plat::pathJoin(os::getTempDir().str(), "cmd.XXXXXX").str();
  if (!mkdtemp(&pattern[0]))
    throw plat::SystemExceptionFmt("mkdtemp(%s)", errno, pattern.c_str());
  dir_ = pattern;
  try {
    if (shape.isPackage)
      stagePackage(shape.file);
    else
      plat::UniqueFd copy(stageFile(shape.file));
  } catch (...) {
    plat::tryRmDir(dir_.c_str(), true);
    throw;
  }
}

AllowedCommand::~AllowedCommand() {
  if (!dir_.empty()) plat::tryRmDir(dir_.c_str(), true);
}

int AllowedCommand::stageFile(size_t index) {
  const std::string& path = args_[index];
  plat::UniqueFd from = openAsUser(path, requester_);
  struct stat st;
  if (fstat(from.get(), &st) != 0) throw plat::SystemExceptionFmt("fstat(%s)", errno, path.c_str());
  if (!S_ISREG(st.st_mode)) throw plat::ExceptionFmt("Not a regular file: %s", path.c_str());

  std::string copyPath = plat::pathJoin(dir_.c_str(), plat::pathBaseName(path.c_str()).str()).str();
  plat::UniqueFd to(open(copyPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!to) throw plat::SystemExceptionFmt("open(%s)", errno, copyPath.c_str());
  plat::fileCopyFd(from.get(), to.get(), path.c_str());
  args_[index] = copyPath;
  return to.release();
}

void AllowedCommand::stagePackage(size_t index) {
  plat::UniqueFd copy(stageFile(index));
  PackageSignatureResult result = PackageSignatureCheckFd(copy.get());
  if (result.status != kPackageSignatureValid) throw plat::Exception(result.reason.c_str());
  // The installer gets exactly the bytes the signature covers.
  if (ftruncate(copy.get(), result.payloadLength) != 0)
    throw plat::SystemExceptionFmt("ftruncate(%s)", errno, args_[index].c_str());
}

}  // namespace tqSetup
