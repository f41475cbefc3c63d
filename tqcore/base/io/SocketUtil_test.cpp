// The socket helpers over real sockets on loopback.
#include "tqcore/base/io/SocketUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <unistd.h>

#include <cerrno>

#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace {

bool isCloexec(int fd) {
  return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
}

// Builds an IPv4 loopback address; port 0 lets the kernel choose a free port when the address is
// bound.
struct sockaddr_in loopback(int port) {
  struct sockaddr_in sin = {};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(uint16_t(port));
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sin;
}

const struct sockaddr* sa(const struct sockaddr_in& sin) {
  return reinterpret_cast<const struct sockaddr*>(&sin);
}

// A listening TCP socket on 127.0.0.1 with a kernel-chosen port.
struct Listener {
  Listener() {
    struct sockaddr_in sin = loopback(0);
    fd.reset(os::bindSocket(sa(sin), sizeof sin, SOCK_STREAM, true, false, false));
    EXPECT_EQ(0, listen(fd.get(), 5));
    socklen_t len = sizeof sin;
    // Reads back the port that the kernel picked for the bind to port 0.
    getsockname(fd.get(), reinterpret_cast<struct sockaddr*>(&sin), &len);
    port = ntohs(sin.sin_port);
  }
  plat::UniqueFd fd;
  int port = 0;
};

TEST(SocketUtil, EveryDescriptorIsMadeCloseOnExec) {
  int pipeFds[2], pairFds[2];
  os::makePipe(pipeFds);
  os::makeSocketPair(pairFds);
  plat::UniqueFd p0(pipeFds[0]), p1(pipeFds[1]), s0(pairFds[0]), s1(pairFds[1]);
  plat::UniqueFd sock(os::socketCloexec(AF_INET, SOCK_DGRAM, 0));
  plat::UniqueFd dup(os::dupCloexec(p0.get()));
  Listener listener;
  struct sockaddr_in sin = loopback(listener.port);
  // A blocking connect to a listening socket completes in the kernel's backlog, before
  // acceptSocket takes the connection.
  plat::UniqueFd client(os::connectSocket(sa(sin), sizeof sin, SOCK_STREAM, true));
  plat::UniqueFd accepted(os::acceptSocket(listener.fd.get()));
  ASSERT_TRUE(accepted);

  for (int fd : {p0.get(), p1.get(), s0.get(), s1.get(), sock.get(), dup.get(),
                 listener.fd.get(), client.get(), accepted.get()})
    EXPECT_TRUE(isCloexec(fd)) << "fd " << fd;

  // dup2Cloexec onto a descriptor that was inheritable.
  plat::UniqueFd target(::dup(p1.get()));
  ASSERT_FALSE(isCloexec(target.get()));
  EXPECT_EQ(target.get(), os::dup2Cloexec(p0.get(), target.get()));
  EXPECT_TRUE(isCloexec(target.get()));
}

TEST(SocketUtil, InheritableAndBlockingFlagsRoundTrip) {
  int fds[2];
  os::makePipe(fds);
  plat::UniqueFd r(fds[0]), w(fds[1]);
  EXPECT_FALSE(os::getInheritable(r.get()));
  os::setInheritable(r.get(), true);
  EXPECT_TRUE(os::getInheritable(r.get()));
  os::setInheritable(r.get(), false);
  EXPECT_FALSE(os::getInheritable(r.get()));

  os::setBlocking(r.get(), false);
  EXPECT_TRUE(fcntl(r.get(), F_GETFL) & O_NONBLOCK);
  os::setBlocking(r.get(), true);
  EXPECT_FALSE(fcntl(r.get(), F_GETFL) & O_NONBLOCK);
}

TEST(SocketUtil, FailuresNameTheCallAndKeepErrno) {
  struct Case {
    const char* text;
    void (*call)();
    int error;
  } cases[] = {
      {"setInheritable", [] { os::setInheritable(-1, false); }, EBADF},
      {"getInheritable", [] { os::getInheritable(-1); }, EBADF},
      {"setBlocking", [] { os::setBlocking(-1, true); }, EBADF},
      {"dup2", [] { os::dup2Cloexec(0, 0); }, EINVAL},
      {"fcntl(F_DUPFD_CLOEXEC)", [] { os::dupCloexec(-1); }, EBADF},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.text << " did not throw";
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(c.error, e.errorNumber()) << c.text;
      // Only the prefix is compared, since the exception text goes on past the call name.
      EXPECT_EQ(0, strncmp(c.text, e.str(), strlen(c.text))) << e.str();
    }
  }
  EXPECT_FALSE(os::setInheritableQuiet(-1, false));
  // The quiet variant leaves the fcntl errno in place for the caller to read.
  EXPECT_EQ(EBADF, errno);
}

TEST(SocketUtil, ConnectRefusedThrowsAndInProgressReturnsTheSocket) {
  Listener listener;
  int port = listener.port;
  // Closing the listener frees the port, so the next connect is refused.
  listener.fd.reset();  // nobody listens there now
  struct sockaddr_in sin = loopback(port);
  try {
    plat::UniqueFd fd(os::connectSocket(sa(sin), sizeof sin, SOCK_STREAM, true));
    ADD_FAILURE() << "connect to a closed port succeeded";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(ECONNREFUSED, e.errorNumber());
    EXPECT_STREQ("connect: Connection refused (111)", e.str());
  }

  // A non-blocking connect comes back at once, connected or in progress.
  Listener live;
  sin = loopback(live.port);
  // A non-blocking connect is accepted whether it completed at once or ended with EINPROGRESS.
  plat::UniqueFd fd(os::connectSocket(sa(sin), sizeof sin, SOCK_STREAM, false));
  EXPECT_TRUE(fd);
  EXPECT_TRUE(fcntl(fd.get(), F_GETFL) & O_NONBLOCK);
}

TEST(SocketUtil, AcceptOnAnIdleNonBlockingListenerReturnsMinusOne) {
  Listener listener;
  os::setBlocking(listener.fd.get(), false);
  // With no connection pending, accept4 fails with EAGAIN, which acceptSocket turns into -1.
  EXPECT_EQ(-1, os::acceptSocket(listener.fd.get()));
}

TEST(SocketUtil, DscpMarksAcceptedIpv4Sockets) {
  Listener listener;
  os::setDscp(10);
  io::IpInfo address = io::IpInfo::fromNumericHost("127.0.0.1", listener.port);
  plat::UniqueFd client(os::connectSocket(address, SOCK_STREAM, true));
  plat::UniqueFd accepted(os::acceptSocket(listener.fd.get()));
  // The value is reset at once so sockets made later in the process are not marked.
  os::setDscp(0);
  ASSERT_TRUE(accepted);
  int tos = -1;
  socklen_t len = sizeof tos;
  ASSERT_EQ(0, getsockopt(accepted.get(), IPPROTO_IP, IP_TOS, &tos, &len));
  // A DSCP value of 10 times 4 gives a TOS byte of 40.
  EXPECT_EQ(40, tos);
  // A connecting stream socket is not marked by connectSocket.
  ASSERT_EQ(0, getsockopt(client.get(), IPPROTO_IP, IP_TOS, &tos, &len));
  EXPECT_EQ(0, tos);
}

TEST(SocketUtil, BufferSizeOnlyGrows) {
  int fds[2];
  os::makeSocketPair(fds);
  plat::UniqueFd a(fds[0]), b(fds[1]);
  int before = 0;
  socklen_t len = sizeof before;
  getsockopt(a.get(), SOL_SOCKET, SO_RCVBUF, &before, &len);
  // 1024 is below the default buffer, so nothing is set and the size stays the same.
  os::setBufferSize(a.get(), 1024, SO_RCVBUF);  // smaller: kept
  int after = 0;
  getsockopt(a.get(), SOL_SOCKET, SO_RCVBUF, &after, &len);
  EXPECT_EQ(before, after);
  os::setBufferSize(a.get(), before + 65536, SO_RCVBUF);
  getsockopt(a.get(), SOL_SOCKET, SO_RCVBUF, &after, &len);
  EXPECT_GT(after, before);
  // getsockopt on descriptor -1 fails, which throws before any size is set.
  EXPECT_THROW(os::setBufferSize(-1, 1, SO_SNDBUF), plat::SystemException);
}

}  // namespace
