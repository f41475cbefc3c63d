#include "tqcore/base/os/NamedPipeListener.h"

#include <fcntl.h>
#include <libgen.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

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
plat::LogSrc& registeredSrc = logSrc();

plat::IntParameter& registeredParam = NamedPipeListener::refreshInterval();

// The directory of path, made private when missing; an existing one must
// be a real directory owned by the socket's owner (as root) or this user.
void prepareDir(const char* path, int owner) {
  std::string copy = path;
  std::string dir = dirname(&copy[0]);
  makePrivateDir(dir.c_str(), owner >= 0 && geteuid() == 0 ? uid_t(owner) : geteuid());
}

}  // namespace

plat::IntParameter& NamedPipeListener::refreshInterval() {
  static plat::IntParameter param("_UnixSocketRefreshInterval", "", 3600, true, nullptr, 0,
                                  INT_MAX);
  return param;
}

int NamedPipeListener::createSocket(const Options& options, bool checkBound) {
  const char* path = options.path;
  if (!path || int(strlen(path)) > maxNamedPipePath())
    throw plat::SystemException("NamedPipeListener", ENAMETOOLONG);
  if (checkBound && !options.allowRebind && isNamedPipeBound(path, options.datagram))
    throw plat::SystemException("name already bound", EADDRINUSE);
  if (options.createDir)
    prepareDir(path, options.owner);
  plat::UniqueFd fd(socketCloexec(AF_UNIX, options.datagram ? SOCK_DGRAM : SOCK_STREAM, 0));
  unlink(path);
  struct sockaddr_un sun;
  memset(&sun, 0, sizeof sun);
  sun.sun_family = AF_UNIX;
  strcpy(sun.sun_path, path);
  mode_t old = umask(options.privateSocket ? 0177 : 0111);
  int result = bind(fd.get(), reinterpret_cast<struct sockaddr*>(&sun), sizeof sun);
  int bindErrno = errno;
  umask(old);
  if (result < 0)
    throw plat::SystemException("bind", bindErrno);
  if (options.owner >= 0 && geteuid() == 0 && chown(path, uid_t(options.owner), gid_t(-1)) < 0)
    throw plat::SystemExceptionFmt("chown(%s,%d,%d)", errno, path, options.owner, -1);
  struct stat st;
  if (stat(path, &st) < 0 || chmod(path, (st.st_mode & 07777) | S_ISVTX) < 0)
    logSrc().debug("Failed to set sticky bit on %s: %s", path, strerror(errno));
  if (!options.datagram && listen(fd.get(), 5) < 0)
    throw plat::SystemException("listen", errno);
  return fd.release();
}

NamedPipeListener::NamedPipeListener(const Options& options)
    : io::FdListener(createSocket(options, true)), pathCopy_(options.path), options_(options),
      refreshTimer_(this) {
  options_.path = pathCopy_.str();
  int seconds = refreshInterval().getInt();
  refreshTimer_.start(seconds >= 2147484 ? INT_MAX : seconds * 1000);
}

NamedPipeListener::~NamedPipeListener() {
  refreshTimer_.cancel();
  unlink(options_.path);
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
  if (lstat(options_.path, &st) == 0 && S_ISSOCK(st.st_mode)) {
    // Renewed times keep cleaners of the temporary directory away.
    utime(options_.path, nullptr);
    return;
  }
  logSrc().debug("Recreating socket: %s", options_.path);
  io::IoAcceptor* current = acceptor();
  try {
    int newFd = createSocket(options_, false);
    if (current)
      setAcceptor(nullptr);
    ::close(fd);
    fd = newFd;
    if (current)
      setAcceptor(current);
  } catch (plat::Exception& e) {
    logSrc().debug("Failed to recreate socket: %s", e.displayText().str());
  }
}

}  // namespace os
