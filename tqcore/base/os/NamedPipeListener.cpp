/*
 * Binds a local socket for a NamedPipeListener and keeps its file alive. createSocket opens the
 * path's directory once, binds through it (through "/proc/self/fd" when another user owns it),
 * checks that the new file is the bound socket, then sets owner and sticky bit and listens. The
 * listener keeps the directory descriptor and the file's device and inode. openOwnFile re-checks
 * that identity before the destructor unlinks or refresh renews times. When the name no longer
 * holds a socket, refresh binds a new one and swaps it in with the acceptor detached.
 */
#include "tqcore/base/os/NamedPipeListener.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace os {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("NamedPipeListener");
  return src;
}
// Initializing these globals runs both function statics when this file's statics are set up, so
// the log source and setting exist before first use.
plat::LogSrc& registeredSrc = logSrc();

plat::IntParameter& registeredParam = NamedPipeListener::refreshInterval();

// The parts of a socket path: its directory ("." or "/" when it has none)
// and its last component.
void splitPath(const char* path, std::string& dir, std::string& name) {
  std::string text = path;
  size_t slash = text.rfind('/');
  // "/tmp/.c-501/npapp.ep" gives "/tmp/.c-501" and "npapp.ep"; "sock" gives "." and "sock";
  // "/sock" gives "/" and "sock"; a trailing slash gives an empty name, which createSocket
  // refuses.
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  name = slash == std::string::npos ? text : text.substr(slash + 1);
}

// The directory of the socket: made private when asked, for the socket's
// owner when root listens for one (an existing one must be a real
// directory of that owner), else only opened.
plat::UniqueFd openSocketDir(const NamedPipeListener::Options& options, const char* dir) {
  if (options.createDir) {
    // Only root may make the directory for another uid; otherwise it is made and checked for the
    // effective user.
    bool forOwner = options.owner >= 0 && geteuid() == 0;
    return openPrivateDir(dir, forOwner ? uid_t(options.owner) : geteuid());
  }
  plat::UniqueFd fd(open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd)
    throw plat::SystemExceptionFmt("open(%s)", errno, dir);
  return fd;
}

// "/proc/self/fd/<fd>" names what fd holds, whatever its path is now.
std::string fdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

plat::IntParameter& NamedPipeListener::refreshInterval() {
  static plat::IntParameter param("_UnixSocketRefreshInterval", "", 3600, true, nullptr, 0,
                                  INT_MAX);
  return param;
}

NamedPipeListener::Socket NamedPipeListener::createSocket(const Options& options, bool checkBound) {
  const char* path = options.path;
  // Checked before any file system step, so a path too long leaves no directory behind.
  if (!path || int(strlen(path)) > maxNamedPipePath())
    throw plat::SystemException("NamedPipeListener", ENAMETOOLONG);
  std::string dirPath, name;
  splitPath(path, dirPath, name);
  if (name.empty())
    throw plat::SystemException("NamedPipeListener", EINVAL);
  Socket s;
  s.dir = openSocketDir(options, dirPath.c_str());
  struct stat st;
  if (fstat(s.dir.get(), &st) < 0)
    throw plat::SystemExceptionFmt("fstat(%s)", errno, dirPath.c_str());
  // In a directory someone else owns the path could be redirected between
  // the steps; through the opened directory it cannot.
  std::string address =
      st.st_uid == geteuid() ? std::string(path) : fdPath(s.dir.get()) + "/" + name;
  // The "/proc/self/fd" form can be longer than path, so the length is checked again.
  if (int(address.size()) > maxNamedPipePath())
    throw plat::SystemException("NamedPipeListener", ENAMETOOLONG);
  if (checkBound && !options.allowRebind && isNamedPipeBound(address.c_str(), options.datagram))
    throw plat::SystemException("name already bound", EADDRINUSE);

  s.fd.reset(socketCloexec(AF_UNIX, options.datagram ? SOCK_DGRAM : SOCK_STREAM, 0));
  // bind fails on any existing file at the name, so it is removed first. Without allowRebind a
  // live listener was already refused above.
  unlinkat(s.dir.get(), name.c_str(), 0);
  struct sockaddr_un sun;
  memset(&sun, 0, sizeof sun);
  sun.sun_family = AF_UNIX;
  strcpy(sun.sun_path, address.c_str());
  // Umask 0177 leaves the socket 0600, 0111 leaves it 0666. errno is kept before the umask is
  // restored.
  mode_t old = umask(options.privateSocket ? 0177 : 0111);
  int result = bind(s.fd.get(), reinterpret_cast<struct sockaddr*>(&sun), sizeof sun);
  int bindErrno = errno;
  umask(old);
  if (result < 0)
    throw plat::SystemException("bind", bindErrno);

  // The file just made: a socket of this user with no other link. Only
  // that file is changed from here on.
  if (fstatat(s.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) < 0 || !S_ISSOCK(st.st_mode) ||
      st.st_uid != geteuid() || st.st_nlink != 1)
    throw plat::ExceptionFmt("Refusing socket file %s", path);
  // Device and inode identify this file later, in openOwnFile.
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  plat::UniqueFd file(openat(s.dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!file || fstat(file.get(), &st) < 0 || st.st_dev != s.dev || st.st_ino != s.ino ||
      !S_ISSOCK(st.st_mode) || st.st_nlink != 1)
    throw plat::ExceptionFmt("Refusing socket file %s", path);
  // AT_EMPTY_PATH changes the opened file itself, not whatever the name holds by then.
  if (options.owner >= 0 && geteuid() == 0 &&
      fchownat(file.get(), "", uid_t(options.owner), gid_t(-1), AT_EMPTY_PATH) < 0)
    throw plat::SystemExceptionFmt("chown(%s,%d,%d)", errno, path, options.owner, -1);
  // The O_PATH descriptor cannot be given to fchmod, so the change goes through its "/proc" name.
  // A failure is only logged.
  if (chmod(fdPath(file.get()).c_str(), (st.st_mode & 07777) | S_ISVTX) < 0)
    logSrc().debug("Failed to set sticky bit on %s: %s", path, strerror(errno));
  // Datagram sockets have no listen step.
  if (!options.datagram && listen(s.fd.get(), 5) < 0)
    throw plat::SystemException("listen", errno);
  return s;
}

NamedPipeListener::NamedPipeListener(const Options& options)
    : NamedPipeListener(options, createSocket(options, true)) {}

NamedPipeListener::NamedPipeListener(const Options& options, Socket socket)
    : io::FdListener(socket.fd.release()), pathCopy_(options.path), options_(options),
      dir_(std::move(socket.dir)), dev_(socket.dev), ino_(socket.ino), refreshTimer_(this) {
  // Points the options at the listener's own copy, so getPath and refresh do not depend on the
  // caller's string.
  options_.path = pathCopy_.str();
  std::string dirPath;
  splitPath(options_.path, dirPath, name_);
  int seconds = refreshInterval().getInt();
  // At 2147484 seconds and above, the milliseconds would exceed INT_MAX, so they are capped. For
  // example, 3600 s gives 3600000 ms.
  refreshTimer_.start(seconds >= 2147484 ? INT_MAX : seconds * 1000);
}

NamedPipeListener::~NamedPipeListener() {
  refreshTimer_.cancel();
  // A name rebound by someone else since is not removed.
  if (openOwnFile())
    unlinkat(dir_.get(), name_.c_str(), 0);
}

plat::UniqueFd NamedPipeListener::openOwnFile() const {
  plat::UniqueFd file(openat(dir_.get(), name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!file || fstat(file.get(), &st) < 0 || st.st_dev != dev_ || st.st_ino != ino_ ||
      !S_ISSOCK(st.st_mode) || st.st_nlink != 1)
    return plat::UniqueFd();
  return file;
}

io::Io* NamedPipeListener::acceptIo() {
  int conn = acceptSocket(fd);
  if (conn < 0)
    return nullptr;
  return new UnixIo(options_.path, conn);
}

bool NamedPipeListener::handleTimeout(plat::Timer* timer) {
  if (timer != &refreshTimer_)
    return io::FdListener::handleTimeout(timer);
  refresh();
  return true;
}

void NamedPipeListener::refresh() {
  struct stat st;
  // Something is a socket at the name, either this listener's or another's; only the first gets
  // new times.
  if (fstatat(dir_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode)) {
    // Renewed times keep cleaners of the temporary directory away; a
    // socket someone else bound at the name is left alone.
    if (plat::UniqueFd file = openOwnFile())
      utimensat(AT_FDCWD, fdPath(file.get()).c_str(), nullptr, 0);
    return;
  }
  logSrc().debug("Recreating socket: %s", options_.path);
  io::IoAcceptor* current = acceptor();
  try {
    // The new socket is built before anything changes, so a failure leaves the old descriptor and
    // directory in place.
    Socket s = createSocket(options_, false);
    // The acceptor is detached while fd is closed and replaced, then set again on the new
    // descriptor.
    if (current)
      setAcceptor(nullptr);
    ::close(fd);
    fd = s.fd.release();
    dir_ = std::move(s.dir);
    dev_ = s.dev;
    ino_ = s.ino;
    if (current)
      setAcceptor(current);
  } catch (plat::Exception& e) {
    logSrc().debug("Failed to recreate socket: %s", e.displayText().str());
  }
}

}  // namespace os
