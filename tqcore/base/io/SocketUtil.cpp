/*
 * Creates descriptors, pipes and sockets close-on-exec in the creating call, and wraps fcntl,
 * connect, accept, bind and buffer-size calls so that a failure throws plat::SystemException
 * naming the call with errno. socketCloexec and makeSocketPair run initSockets first, and
 * connectSocket and bindSocket do so through socketCloexec. initSockets ignores SIGPIPE and lowers
 * the soft descriptor limit, keeping the old limit in file statics that restoreFileLimit reads
 * back in a forked child. A process-wide DSCP value in an atomic is applied by markDscp to
 * accepted sockets, to bound sockets when asked, and to connected non-stream sockets.
 */
#include "tqcore/base/io/SocketUtil.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace os {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("SocketUtil");
  return src;
}
// Builds the log source while statics are initialized instead of at first use.
plat::LogSrc& registeredSrc = logSrc();

std::atomic<int> dscpValue{0};
// Set after the first EINVAL from F_DUPFD_CLOEXEC, so every later dupCloexec goes straight to dup
// plus setInheritable.
std::atomic<bool> dupfdCloexecRefused{false};

// Written once by initSockets, read by restoreFileLimit in a forked child.
bool limitKept = false;
struct rlimit keptLimit;

// Reads errno when it is called, so it must come right after the failing call, with nothing in
// between that could change errno.
[[noreturn]] void throwErrno(const char* call) {
  throw plat::SystemException(call, errno);
}

}  // namespace

bool setInheritableQuiet(int fd, bool inheritable) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0)
    return false;
  // Equal to flags when the bit is already as asked; then no F_SETFD call is made and the result
  // is true.
  int wanted = inheritable ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC;
  return wanted == flags || fcntl(fd, F_SETFD, wanted) == 0;
}

void setInheritable(int fd, bool inheritable) {
  if (!setInheritableQuiet(fd, inheritable))
    throwErrno("setInheritable");
}

bool getInheritable(int fd) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0)
    throwErrno("getInheritable");
  return !(flags & FD_CLOEXEC);
}

void setBlocking(int fd, bool blocking) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0)
    throwErrno("setBlocking");
  int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
  if (wanted != flags && fcntl(fd, F_SETFL, wanted) < 0)
    throwErrno("setBlocking");
}

int dupCloexec(int fd) {
  if (!dupfdCloexecRefused) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0)
      return copy;
    // Only EINVAL, which means the command itself is refused, switches to the fallback; any other
    // error, such as EBADF for a bad descriptor, throws.
    if (errno != EINVAL)
      throwErrno("fcntl(F_DUPFD_CLOEXEC)");
    dupfdCloexecRefused = true;
  }
  // The UniqueFd closes the copy if setInheritable throws; release hands ownership to the caller.
  plat::UniqueFd copy(dup(fd));
  if (!copy)
    throwErrno("dup");
  setInheritable(copy.get(), false);
  return copy.release();
}

int dup2Cloexec(int from, int to) {
  if (from == to) {
    errno = EINVAL;
    throwErrno("dup2");
  }
  // dup3 sets close-on-exec in the same call, so no exec can slip between.
  if (dup3(from, to, O_CLOEXEC) < 0)
    throwErrno("dup2");
  return to;
}

void makePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) < 0)
    throwErrno("pipe");
}

void makeSocketPair(int fds[2]) {
  initSockets();
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) < 0)
    throwErrno("socketpair");
}

int socketCloexec(int domain, int type, int protocol) {
  initSockets();
  // Or-ing SOCK_CLOEXEC into the type sets the flag in the socket call itself, so there is no
  // moment when an exec in another thread could inherit the descriptor.
  int fd = socket(domain, type | SOCK_CLOEXEC, protocol);
  if (fd < 0)
    throwErrno("socket");
  return fd;
}

int connectSocket(const struct sockaddr* address, socklen_t length, int type, bool blocking) {
  plat::UniqueFd fd(socketCloexec(address->sa_family, type, 0));
  if (!blocking)
    setBlocking(fd.get(), false);
  int result;
  do {
    result = connect(fd.get(), address, length);
  } while (result < 0 && errno == EINTR);
  // EINPROGRESS arises only on the non-blocking socket and means the handshake goes on; its
  // outcome comes later through writability and the socket error.
  if (result < 0 && errno != EINPROGRESS)
    throwErrno("connect");
  // A connecting stream socket is marked once it is established, by its
  // connection; datagram sockets are ready now.
  if ((type & 0xff) != SOCK_STREAM)
    markDscp(fd.get());
  return fd.release();
}

int connectSocket(const io::IpInfo& address, int type, bool blocking) {
  return connectSocket(address.sockAddr(), address.sockLen(), type, blocking);
}

int acceptSocket(int fd) {
  int conn;
  do {
    conn = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  } while (conn < 0 && errno == EINTR);
  if (conn < 0) {
    // These three mean there is no connection to take now, so the caller gets -1 instead of an
    // exception.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED)
      return -1;
    throwErrno("accept");
  }
  markDscp(conn);
  return conn;
}

int bindSocket(const struct sockaddr* address, socklen_t length, int type, bool reuseAddress,
               bool reusePort, bool mark) {
  plat::UniqueFd fd(socketCloexec(address->sa_family, type, 0));
  int on = 1;
  if (reuseAddress && setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
    throwErrno("setsockopt");
  if (reusePort && setsockopt(fd.get(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) < 0)
    throwErrno("setsockopt");
  if (address->sa_family == AF_INET6 &&
      setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) < 0)
    logSrc().error("%s", plat::SystemException("setsockopt(IPV6_V6ONLY)", errno).str());
  if (bind(fd.get(), address, length) < 0)
    throwErrno("bind");
  if (mark)
    markDscp(fd.get());
  return fd.release();
}

int bindSocket(const io::IpInfo& address, int type, bool reuseAddress, bool reusePort, bool mark) {
  return bindSocket(address.sockAddr(), address.sockLen(), type, reuseAddress, reusePort, mark);
}

void setDscp(int value) {
  dscpValue = value;
}

int getDscp() {
  return dscpValue;
}

void markDscp(int fd) {
  int value = dscpValue;
  if (value <= 0)
    return;
  struct sockaddr_storage ss;
  socklen_t len = sizeof ss;
  if (getsockname(fd, reinterpret_cast<struct sockaddr*>(&ss), &len) < 0)
    return;
  // DSCP fills the upper six bits of the traffic-class byte, so the value is shifted left by two:
  // a DSCP value of 10 gives 40.
  int tos = value * 4;
  int result;
  if (ss.ss_family == AF_INET)
    result = setsockopt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos);
  else if (ss.ss_family == AF_INET6)
    result = setsockopt(fd, IPPROTO_IPV6, IPV6_TCLASS, &tos, sizeof tos);
  else
    return;
  if (result < 0)
    logSrc().debug("setsockopt(DSCP, %d): %s", value, strerror(errno));
}

void setBufferSize(int fd, int bytes, int option) {
  const char* getName = option == SO_RCVBUF ? "getsockopt(SO_RCVBUF)" : "getsockopt(SO_SNDBUF)";
  const char* setName = option == SO_RCVBUF ? "setsockopt(SO_RCVBUF)" : "setsockopt(SO_SNDBUF)";
  int current = 0;
  socklen_t len = sizeof current;
  if (getsockopt(fd, SOL_SOCKET, option, &current, &len) < 0)
    throwErrno(getName);
  if (bytes > 0 && current < bytes) {
    long long request = bytes;
    while (request > current) {
      int value = int(request);
      if (setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0)
        break;
      if (errno != ENOMEM && errno != ENOBUFS)
        throwErrno(setName);
      // Each time the kernel reports no memory, the request shrinks by a fifth: 1,000,000, then
      // 800,000, then 640,000, and so on, until a call succeeds or the request is no longer above
      // current.
      request = request * 4 / 5;
    }
    len = sizeof current;
    // The size is read back because the kernel may keep a value other than the one requested, and
    // the log line shows the size in effect.
    if (getsockopt(fd, SOL_SOCKET, option, &current, &len) < 0)
      throwErrno(getName);
  }
  logSrc().debug(option == SO_RCVBUF ? "Using receive buffer size of %d KiB"
                                     : "Using send buffer size of %d KiB",
                 current / 1024);
}

void initSockets() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction old;
    // Only a default disposition without SA_SIGINFO is replaced, so a handler the program
    // installed stays; while SIGPIPE is ignored, a write to a closed peer fails with EPIPE instead
    // of ending the process.
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
        old.sa_handler == SIG_DFL)
      signal(SIGPIPE, SIG_IGN);
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) < 0) {
      logSrc().error("%s", plat::SystemException("getrlimit", errno).str());
      // With no limit read, limitKept stays false, so restoreFileLimit leaves the limit alone.
      return;
    }
    keptLimit = limit;
    limitKept = true;
    // A soft limit of 4096, or an unlimited one, becomes 1024; a limit of 1024 or less is left as
    // it is. The hard limit is written back unchanged.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 1025) {
      limit.rlim_cur = 1024;
      if (setrlimit(RLIMIT_NOFILE, &limit) < 0)
        logSrc().error("%s", plat::SystemException("setrlimit", errno).str());
    }
  });
}

void restoreFileLimit(bool restore) {
  // This reset is unconditional because an ignored disposition would otherwise carry across exec
  // into the new program.
  signal(SIGPIPE, SIG_DFL);
  if (restore && limitKept)
    setrlimit(RLIMIT_NOFILE, &keptLimit);
}

}  // namespace os
