/*
 * Keeps per-user private directories under /tmp, names Unix-domain sockets inside them, probes
 * whether a socket has a listener, and removes sockets that have none. Directories are opened
 * first and then checked through fstat on the descriptor, and the sweep works relative to those
 * descriptors. UnixIo wraps a connected Unix stream socket, adding peer-credential checks and
 * display names. ioFromFd picks UnixIo, TcpIo or plain FdIo for an inherited descriptor.
 */
#include "tqcore/base/os/NamedPipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/io/TcpIo.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace os {

namespace {

const char* const kTempRoot = "/tmp";

// connect() of fd to the socket at path (which fits), again when a signal
// interrupts it; answers connect()'s result with errno as it left it.
int connectToPath(int fd, const char* path) {
  // The caller must have checked that path fits in sun_path, because strcpy copies it unchecked.
  struct sockaddr_un sun;
  memset(&sun, 0, sizeof sun);
  sun.sun_family = AF_UNIX;
  strcpy(sun.sun_path, path);
  int result;
  do {
    result = connect(fd, reinterpret_cast<struct sockaddr*>(&sun), sizeof sun);
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

// mkdir with mode 0700 is subject to the umask. EEXIST is accepted, so an existing directory gets
// the same checks, and O_NOFOLLOW refuses a link.
plat::UniqueFd openPrivateDir(const char* dir, uid_t owner) {
  bool made = mkdir(dir, 0700) == 0;
  if (!made && errno != EEXIST)
    throw plat::SystemExceptionFmt("mkdir(%s)", errno, dir);
  plat::UniqueFd fd(open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!fd || fstat(fd.get(), &st) < 0 || !S_ISDIR(st.st_mode))
    throw plat::ExceptionFmt("Refusing temporary directory %s", dir);
  // Only the directory just made, and still this user's, is handed over.
  if (made && st.st_uid == geteuid() && owner != geteuid()) {
    if (fchown(fd.get(), owner, gid_t(-1)) < 0)
      throw plat::SystemExceptionFmt("chown(%s,%d,%d)", errno, dir, int(owner), -1);
    st.st_uid = owner;
  }
  if (st.st_uid != owner)
    throw plat::ExceptionFmt("Refusing temporary directory %s", dir);
  // Group and other bits are dropped while the owner and special bits are kept: 0755 becomes 0700.
  if ((st.st_mode & 077) && fchmod(fd.get(), st.st_mode & 07700) < 0)
    throw plat::SystemExceptionFmt("chmod(%s)", errno, dir);
  return fd;
}

void makePrivateDir(const char* dir, uid_t owner) { openPrivateDir(dir, owner); }

int maxNamedPipePath() {
  // sun_path's size minus one for the terminating NUL; a 108-byte sun_path allows 107 characters.
  return int(sizeof(((struct sockaddr_un*) nullptr)->sun_path)) - 1;
}

plat::String getTempDir(const char* user) {
  // The result is "/tmp/.<path component>-<user>". Only when no user is given is the directory,
  // named by the effective uid, created and checked; a given user's directory is only named.
  std::string userText = user ? user : std::to_string(unsigned(geteuid()));
  plat::String dir = plat::String::format("%s/.%s-%s", kTempRoot, AppInfo::getPathComp(),
                                          userText.c_str());
  if (!user)
    makePrivateDir(dir.str(), geteuid());
  return dir;
}

plat::String getNamedPipePath(const char* name, const char* user, const char* app, long long pid,
                              int index) {
  std::string path = getTempDir(user).str();
  path += "/";
  path += app ? app : AppInfo::getApp();
  path += ".";
  path += name;
  // With name "ctl" and app "A": pid 0 and index -1 give "A.ctl". Pid 42 and index -1 give
  // "A.ctl.42". Pid 0 and index 3 give "A.ctl.0.3", because an index above 0 forces the pid. Pid 0
  // and index 0 give "A.ctl.0".
  if (pid == -1)
    pid = getpid();
  if (index > 0 || pid != 0)
    path += "." + std::to_string(pid);
  if (index >= 0)
    path += "." + std::to_string(index);
  return plat::String(path.c_str());
}

bool isNamedPipeBound(const char* path, bool datagram) {
  if (int(strlen(path)) > maxNamedPipePath())
    throw plat::SystemException("isNamedPipeBound", ENAMETOOLONG);
  plat::UniqueFd fd(socketCloexec(AF_UNIX, datagram ? SOCK_DGRAM : SOCK_STREAM, 0));
  // The connect does not block, so a listener with a full backlog does not stall the probe. For a
  // stream socket, EAGAIN or EINPROGRESS still means something is bound. ENOENT and ECONNREFUSED
  // mean nothing is listening.
  setBlocking(fd.get(), false);
  if (connectToPath(fd.get(), path) == 0)
    return true;
  if (errno == ENOENT || errno == EDESTADDRREQ || errno == ECONNREFUSED)
    return false;
  if (!datagram && (errno == EAGAIN || errno == EINPROGRESS))
    return true;
  throw plat::SystemException("connect", errno);
}

namespace {

// The stale sockets of one opened directory, removed relative to it.
void sweepDir(int dirFd, const char* name, const char* app) {
  // closedir closes the descriptor it was given, so the DIR gets a duplicate and the caller's
  // dirFd stays open. release() runs only once fdopendir has taken the duplicate.
  plat::UniqueFd own(fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
  DIR* d = own ? fdopendir(own.get()) : nullptr;
  if (!d)
    return;
  own.release();
  char dirPath[64];
  // The connect needs a path, and going through /proc/self/fd reaches the entry inside this opened
  // directory rather than whatever the name now points to.
  snprintf(dirPath, sizeof dirPath, "/proc/self/fd/%d", dirFd);
  while (struct dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    size_t dot = entry.find('.');
    if (dot == std::string::npos || dot == 0)
      continue;
    std::string entryApp = entry.substr(0, dot);
    std::string rest = entry.substr(dot + 1);
    // Names read as app.name[.more]: "A.ctl.42.1" gives app "A" and name "ctl". A null app or name
    // matches any value.
    std::string entryName = rest.substr(0, rest.find('.'));
    if ((app && entryApp != app) || (name && entryName != name))
      continue;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW means a link is examined as a link, so only real sockets are probed.
    if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) < 0 || !S_ISSOCK(st.st_mode))
      continue;
    std::string path = std::string(dirPath) + "/" + entry;
    try {
      // A probe that throws, for example on a path that is too long or an unexpected connect
      // error, leaves the entry in place.
      if (!isNamedPipeBound(path.c_str()))
        unlinkat(dirFd, e->d_name, 0);
    } catch (plat::Exception&) {
      // Left alone.
    }
  }
  closedir(d);
}

// Opens dir only when it is a real directory owned by owner (or root)
// that no one else can write.
plat::UniqueFd openTrustedDir(int parentFd, const char* dir, uid_t owner) {
  plat::UniqueFd fd(openat(parentFd, dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  // The 022 test refuses any directory that group or others can write.
  if (!fd || fstat(fd.get(), &st) < 0 || (st.st_uid != owner && st.st_uid != 0) ||
      (st.st_mode & 022))
    return plat::UniqueFd();
  return fd;
}

}  // namespace

void removeStaleNamedPipes(const char* name, const char* app) {
  // A user other than root sweeps only its own temporary directory. Root walks every "/tmp/.<path
  // component>-" entry and sweeps each one as the user named by its suffix.
  if (geteuid() != 0) {
    plat::String dir = getTempDir(nullptr);
    plat::UniqueFd fd = openTrustedDir(AT_FDCWD, dir.str(), geteuid());
    if (fd)
      sweepDir(fd.get(), name, app);
    return;
  }
  plat::UniqueFd root(open(kTempRoot, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root)
    return;
  std::string prefix = std::string(".") + AppInfo::getPathComp() + "-";
  plat::UniqueFd listing(fcntl(root.get(), F_DUPFD_CLOEXEC, 0));
  DIR* d = listing ? fdopendir(listing.get()) : nullptr;
  if (!d)
    return;
  listing.release();
  while (struct dirent* e = readdir(d)) {
    if (strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0)
      continue;
    // The user the name says: a number, or a user name.
    const char* user = e->d_name + prefix.size();
    char* endp;
    // "501" is taken as uid 501. "12ab" leaves endp on 'a', so the whole suffix is looked up as a
    // user name, and an unknown name skips the entry.
    unsigned long uid = strtoul(user, &endp, 10);
    if (*user == 0)
      continue;
    if (*endp != 0) {
      struct passwd* pw = getpwnam(user);
      if (!pw)
        continue;
      uid = pw->pw_uid;
    }
    plat::UniqueFd fd = openTrustedDir(root.get(), e->d_name, uid_t(uid));
    if (fd)
      sweepDir(fd.get(), name, app);
  }
  closedir(d);
}

// ---- UnixIo ----

int UnixIo::dial(const char* path, bool datagram) {
  // The connected descriptor is released to FdIo's constructor, which then owns it.
  if (!path || int(strlen(path)) > maxNamedPipePath())
    throw plat::SystemException("UnixIo", ENAMETOOLONG);
  plat::UniqueFd fd(socketCloexec(AF_UNIX, datagram ? SOCK_DGRAM : SOCK_STREAM, 0));
  if (connectToPath(fd.get(), path) < 0)
    throw plat::SystemException("connect", errno);
  return fd.release();
}

// A negative fd_ means this object dials path itself and is the client. A given descriptor is used
// as it is, and path may then be null.
UnixIo::UnixIo(const char* path, int fd_, bool datagram)
    : io::FdIo(fd_ < 0 ? dial(path, datagram) : fd_), path_(path), client_(fd_ < 0) {
  setProperty(io::Io::SecureTransport);
}

uid_t UnixIo::getPeerEuid() {
  struct ucred cred;
  socklen_t len = sizeof cred;
  // SO_PEERCRED reports the credentials the peer had when the connection was made.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) < 0)
    throw plat::SystemException("getPeerEuid", errno);
  return cred.uid;
}

PeerCred getPeerCred(int fd) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) < 0)
    throw plat::SystemException("getPeerCred", errno);
  return PeerCred{cred.uid, cred.gid};
}

plat::UniqueFd dialNamedPipeNoWait(const char* path) {
  if (!path || int(strlen(path)) > maxNamedPipePath())
    throw plat::SystemException("UnixIo", ENAMETOOLONG);
  plat::UniqueFd fd(socketCloexec(AF_UNIX, SOCK_STREAM, 0));
  // The connect does not block, so EAGAIN or EINPROGRESS throws like any other failure. The socket
  // is made blocking again only after a connect that succeeded at once.
  setBlocking(fd.get(), false);
  if (connectToPath(fd.get(), path) < 0)
    throw plat::SystemException("connect", errno);
  setBlocking(fd.get(), true);
  return fd;
}

plat::String UnixIo::displayName() {
  if (name_.isNull()) {
    // The name is built once and kept in name_, for example "<unix-client-/tmp/x-uid-1000>". If
    // the peer lookup throws, the "-uid-" part is left out.
    std::string name = std::string("<unix-") + (client_ ? "client" : "server") + "-" +
                       (path_.isNull() ? "anon" : path_.str());
    try {
      name += "-uid-" + std::to_string(unsigned(getPeerEuid()));
    } catch (plat::Exception&) {
    }
    name += ">";
    name_.assign(name.c_str());
  }
  return name_;
}

plat::String UnixIo::peerEndpoint() {
  struct sockaddr_un sun;
  socklen_t len = sizeof sun;
  memset(&sun, 0, sizeof sun);
  // Only pathname addresses starting with '/' are described; unnamed and abstract sockets give an
  // empty string.
  if (getpeername(fd, reinterpret_cast<struct sockaddr*>(&sun), &len) < 0 ||
      len <= socklen_t(offsetof(struct sockaddr_un, sun_path)) || sun.sun_path[0] != '/')
    return plat::String("");
  std::string path(sun.sun_path, strnlen(sun.sun_path, sizeof sun.sun_path));
  std::string out = "[unix:";
  size_t start = 1;
  // Each component is escaped on its own and joined again with "/", so "/tmp/a b" gives
  // "[unix:/tmp/" followed by the escaped "a b" and "]".
  for (;;) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    out += "/";
    out += io::escapeEndpointText(part.c_str()).str();
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  out += "]";
  return plat::String(out.c_str());
}

void namedPipeCredCheck(io::Io* io, uid_t expected) {
  UnixIo* unixIo = dynamic_cast<UnixIo*>(io);
  // An Io that is not a UnixIo, or a peer lookup that throws, counts as a mismatch.
  bool ok = false;
  if (unixIo) {
    try {
      ok = unixIo->getPeerEuid() == expected;
    } catch (plat::Exception&) {
    }
  }
  if (!ok)
    throw plat::Exception("namedPipeCredCheck: uid mismatch");
}

io::Io* ioFromFd(int fd) {
  // The descriptor is first made close-on-exec. Only a stream socket whose local address family is
  // known becomes a UnixIo or TcpIo; pipes, files and datagram sockets become plain FdIo.
  setInheritable(fd, false);
  int type = 0;
  socklen_t len = sizeof type;
  struct sockaddr_storage ss;
  socklen_t slen = sizeof ss;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_STREAM &&
      getsockname(fd, reinterpret_cast<struct sockaddr*>(&ss), &slen) == 0) {
    if (ss.ss_family == AF_UNIX)
      return new UnixIo(nullptr, fd);
    if (ss.ss_family == AF_INET || ss.ss_family == AF_INET6)
      return new io::TcpIo(fd);
  }
  return new io::FdIo(fd);
}

}  // namespace os
