// Descriptor listeners on loopback TCP, served by a select loop on the
// test's thread; time is the injected monotonic clock where the test is
// about the 100 ms pause.
#include "tqcore/base/io/FdListener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace {

struct TcpListener : io::FdListener {
  TcpListener() : io::FdListener(makeSocket()) {
    struct sockaddr_in sin = {};
    socklen_t len = sizeof sin;
    getsockname(fd, reinterpret_cast<struct sockaddr*>(&sin), &len);
    port = ntohs(sin.sin_port);
  }
  static int makeSocket() {
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int fd = os::bindSocket(reinterpret_cast<struct sockaddr*>(&sin), sizeof sin, SOCK_STREAM,
                            true, false, false);
    listen(fd, 5);
    return fd;
  }
  io::Io* acceptConnection() override {
    ++attempts;
    if (failWith) throw plat::SystemException("accept", failWith);
    int conn = os::acceptSocket(fd);
    return conn < 0 ? nullptr : new io::FdIo(conn);
  }
  // A client connection to the listener.
  plat::UniqueFd connectClient() {
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(uint16_t(port));
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return plat::UniqueFd(
        os::connectSocket(reinterpret_cast<struct sockaddr*>(&sin), sizeof sin, SOCK_STREAM, true));
  }
  int port = 0;
  int attempts = 0;
  int failWith = 0;
};

struct Acceptor : io::IoAcceptor {
  ~Acceptor() override {
    for (io::Io* io : accepted) io->shutdown(false, false);
  }
  void accept(io::Io* io) override { accepted.push_back(io); }
  std::vector<io::Io*> accepted;
};

// The monotonic clock under the test's control.
struct FakeClock {
  FakeClock() { previous = plat::setMonotonicClockOverride(&read); }
  ~FakeClock() { plat::setMonotonicClockOverride(previous); }
  void advanceMs(int ms) { now += int64_t(ms) * 10000; }
  static int64_t read(int64_t, bool* jumped) {
    if (jumped) *jumped = false;
    return now;
  }
  static int64_t now;
  plat::MonotonicClockFn previous;
};
int64_t FakeClock::now = 1000000000;

TEST(FdListener, AcceptsAndMarksConnectionsIncoming) {
  io::FdSelectManager manager;
  TcpListener listener;
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  plat::UniqueFd client = listener.connectClient();
  for (int i = 0; i < 50 && acceptor.accepted.empty(); ++i)
    manager.processEvents(100);
  ASSERT_EQ(1u, acceptor.accepted.size());
  EXPECT_TRUE(acceptor.accepted[0]->hasProperty(io::Io::Incoming));
}

TEST(FdListener, ReenablingAcceptsWhatArrivedWhileDisabled) {
  io::FdSelectManager manager;
  TcpListener listener;
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  manager.processEvents(0);
  listener.setEnabled(false);
  plat::UniqueFd client = listener.connectClient();
  manager.processEvents(200);
  EXPECT_TRUE(acceptor.accepted.empty());
  listener.setEnabled(true);
  manager.processEvents(0);  // no new event is needed
  EXPECT_EQ(1u, acceptor.accepted.size());
}

TEST(FdListener, APauseAcceptsNothingFor100Ms) {
  FakeClock clock;
  io::FdSelectManager manager;
  TcpListener listener;
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  manager.processEvents(0);
  listener.pause();
  plat::UniqueFd client = listener.connectClient();
  clock.advanceMs(99);
  manager.processEvents(50);
  EXPECT_TRUE(acceptor.accepted.empty());
  EXPECT_FALSE(listener.isEnabled());
  clock.advanceMs(1);
  manager.processEvents(0);  // the pause timer re-enables
  manager.processEvents(0);
  EXPECT_EQ(1u, acceptor.accepted.size());
}

TEST(FdListener, RunningOutOfDescriptorsPausesInsteadOfSpinning) {
  FakeClock clock;
  io::FdSelectManager manager;
  TcpListener listener;
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  listener.failWith = EMFILE;
  plat::UniqueFd client = listener.connectClient();
  for (int i = 0; i < 20; ++i)
    manager.processEvents(10);
  EXPECT_EQ(1, listener.attempts);  // paused after the first failure
  EXPECT_FALSE(listener.isEnabled());
  listener.failWith = 0;
  clock.advanceMs(100);
  for (int i = 0; i < 3 && acceptor.accepted.empty(); ++i)
    manager.processEvents(0);
  EXPECT_EQ(1u, acceptor.accepted.size());
}

// The child of the test below: exit code 0 when the listener tried, failed
// for lack of descriptors and paused without accepting anything.
int emfileChild() {
  io::FdSelectManager manager;
  TcpListener listener;
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  // One ordinary accept first, so that every call on the path has run once
  // (the sanitizers' first checks of a call need descriptors of their own).
  plat::UniqueFd first = listener.connectClient();
  for (int i = 0; i < 50 && acceptor.accepted.empty(); ++i) manager.processEvents(100);
  if (acceptor.accepted.size() != 1) return 9;
  acceptor.accepted.back()->shutdown(false, false);
  acceptor.accepted.clear();
  try {
    throw plat::SystemException("accept", EMFILE);
  } catch (const plat::SystemException& e) {
    if (e.errorNumber() != EMFILE || !*e.str() || e.displayText().empty()) return 8;
  }
  plat::UniqueFd client = listener.connectClient();
  // The lowest free descriptor becomes the limit: the next one fails.
  int probe = dup(0);
  close(probe);
  struct rlimit limit;
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = rlim_t(probe);
  if (setrlimit(RLIMIT_NOFILE, &limit) < 0) return 10;
  manager.processEvents(1000);
  if (listener.isEnabled()) return 11;
  return acceptor.accepted.empty() ? 0 : 12;
}

// A real shortage: in a forked child whose descriptor limit leaves no room
// for the accepted socket, the listener tries once and pauses.
TEST(FdListener, AcceptFailingWithEmfilePausesTheListener) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 20;
    try {
      code = emfileChild();
    } catch (const plat::Exception& e) {
      fprintf(stderr, "child: %s\n", e.str());
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(FdListener, OutlivesItsManager) {
  TcpListener listener;
  Acceptor acceptor;
  {
    io::FdSelectManager manager;
    listener.setAcceptor(&acceptor);
  }
  listener.setAcceptor(nullptr);  // the manager is gone: nothing to do
}

}  // namespace
