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

int NamedPipeListener::createSocket(const Spec& spec, bool checkBound) {
  const char* path = spec.path;
  if (!path || int(strlen(path)) > maxNamedPipePath())
    throw plat::SystemException("NamedPipeListener", ENAMETOOLONG);
  if (checkBound && !spec.allowRebind && isNamedPipeBound(path, spec.datagram))
    throw plat::SystemException("name already bound", EADDRINUSE);
  if (spec.createDir)
    prepareDir(path, spec.owner);
  plat::UniqueFd fd(socketCloexec(AF_UNIX, spec.datagram ? SOCK_DGRAM : SOCK_STREAM, 0));
  unlink(path);
  struct sockaddr_un sun;
  memset(&sun, 0, sizeof sun);
  sun.sun_family = AF_UNIX;
  strcpy(sun.sun_path, path);
  mode_t old = umask(spec.privateSocket ? 0177 : 0111);
  int result = bind(fd.get(), reinterpret_cast<struct sockaddr*>(&sun), sizeof sun);
  int bindErrno = errno;
  umask(old);
  if (result < 0)
    throw plat::SystemException("bind", bindErrno);
  if (spec.owner >= 0 && geteuid() == 0 && chown(path, uid_t(spec.owner), gid_t(-1)) < 0)
    throw plat::SystemExceptionFmt("chown(%s,%d,%d)", errno, path, spec.owner, -1);
  struct stat st;
  if (stat(path, &st) < 0 || chmod(path, (st.st_mode & 07777) | S_ISVTX) < 0)
    logSrc().debug("Failed to set sticky bit on %s: %s", path, strerror(errno));
  if (!spec.datagram && listen(fd.get(), 5) < 0)
    throw plat::SystemException("listen", errno);
  return fd.release();
}

NamedPipeListener::NamedPipeListener(const Spec& spec)
    : io::FdListener(createSocket(spec, true)), pathCopy_(spec.path), spec_(spec),
      refreshTimer_(this) {
  spec_.path = pathCopy_.str();
  int seconds = refreshInterval().getInt();
  refreshTimer_.start(seconds >= 2147484 ? INT_MAX : seconds * 1000);
}

NamedPipeListener::~NamedPipeListener() {
  refreshTimer_.cancel();
  unlink(spec_.path);
}

io::Io* NamedPipeListener::acceptIo() {
  int conn = acceptSocket(fd);
  if (conn < 0)
    return nullptr;
  return new UnixIo(spec_.path, conn);
}

bool NamedPipeListener::handleTimeout(plat::Timer* timer) {
  if (timer != &refreshTimer_)
    return io::FdListener::handleTimeout(timer);
  refresh();
  return true;
}

void NamedPipeListener::refresh() {
  struct stat st;
  if (lstat(spec_.path, &st) == 0 && S_ISSOCK(st.st_mode)) {
    // Renewed times keep cleaners of the temporary directory away.
    utime(spec_.path, nullptr);
    return;
  }
  logSrc().debug("Recreating socket: %s", spec_.path);
  io::IoAcceptor* current = acceptor();
  try {
    int newFd = createSocket(spec_, false);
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
