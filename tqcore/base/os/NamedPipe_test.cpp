// Local named endpoints in a private directory of their own per test (the
// path component is unique), served by a select loop on the test's thread.
#include "tqcore/base/os/NamedPipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/io/TcpIo.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/os/NamedPipeListener.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace {

const uid_t kNobody = 65534;

// A unique path component, so that the test's "/tmp/.<comp>-<uid>" is its
// own; removed with everything in it afterwards.
struct NamedPipeTest : ::testing::Test {
  NamedPipeTest() {
    char templ[] = "/tmp/nptestXXXXXX";
    char* made = mkdtemp(templ);
    EXPECT_NE(nullptr, made);
    comp = std::string(made + 5);
    rmdir(made);
    os::AppInfo::set("npapp", "co", comp.c_str(), nullptr, "NP");
    dir = "/tmp/." + comp + "-" + std::to_string(geteuid());
  }
  ~NamedPipeTest() override {
    std::string cmd = "rm -rf '" + dir + "' '/tmp/." + comp + "-other'";
    EXPECT_EQ(0, system(cmd.c_str()));
  }
  std::string comp, dir;
};

struct Acceptor : io::IoAcceptor {
  ~Acceptor() override {
    for (io::Io* io : accepted) io->shutdown(false, false);
  }
  void accept(io::Io* io) override { accepted.push_back(io); }
  std::vector<io::Io*> accepted;
};

int errorOf(void (*fn)(const char*), const char* arg) {
  try {
    fn(arg);
  } catch (const plat::SystemException& e) {
    return e.errorNumber();
  }
  return 0;
}

TEST_F(NamedPipeTest, PathsFollowTheNamingScheme) {
  const std::string base = dir + "/npapp.ep";
  struct Case {
    const char* app;
    long long pid;
    int index;
    std::string expected;
  } cases[] = {
      {nullptr, 0, -1, base},
      {nullptr, 77, -1, base + ".77"},
      {nullptr, 0, 0, base + ".0"},
      {nullptr, 0, 2, base + ".0.2"},
      {nullptr, -1, -1, base + "." + std::to_string(getpid())},
      {"other", 0, -1, dir + "/other.ep"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, os::getNamedPipePath("ep", nullptr, c.app, c.pid, c.index).str())
        << c.pid << " " << c.index;
  EXPECT_EQ("/tmp/." + comp + "-alice/npapp.ep", os::getNamedPipePath("ep", "alice").str());
}

TEST_F(NamedPipeTest, TheTemporaryDirectoryIsPrivateOrRefused) {
  os::getTempDir();
  struct stat st;
  ASSERT_EQ(0, lstat(dir.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 07777);
  chmod(dir.c_str(), 0755);
  os::getTempDir();
  lstat(dir.c_str(), &st);
  EXPECT_EQ(0700u, st.st_mode & 07777);  // made private again

  // A link in its place is never followed.
  rmdir(dir.c_str());
  std::string target = "/tmp/." + comp + "-other";
  ASSERT_EQ(0, mkdir(target.c_str(), 0700));
  ASSERT_EQ(0, symlink(target.c_str(), dir.c_str()));
  EXPECT_THROW(os::getTempDir(), plat::Exception);
  unlink(dir.c_str());

  // A directory of another user is refused and left as it is.
  if (geteuid() != 0)
    return;
  ASSERT_EQ(0, mkdir(dir.c_str(), 0777));
  chmod(dir.c_str(), 0777);
  ASSERT_EQ(0, chown(dir.c_str(), kNobody, kNobody));
  EXPECT_THROW(os::getNamedPipePath("ep"), plat::Exception);
  os::NamedPipeListener::Options options;
  std::string path = dir + "/npapp.ep";
  options.path = path.c_str();
  EXPECT_THROW(os::NamedPipeListener{options}, plat::Exception);
  lstat(dir.c_str(), &st);
  EXPECT_EQ(0777u, st.st_mode & 07777);
  EXPECT_EQ(kNobody, st.st_uid);
  EXPECT_NE(0, access(path.c_str(), F_OK));
}

TEST_F(NamedPipeTest, ASecondListenerOnALiveNameFailsAndAStaleFileIsReplaced) {
  io::FdSelectManager manager;
  plat::String path = os::getNamedPipePath("ep");
  os::NamedPipeListener::Options options;
  options.path = path.str();
  {
    os::NamedPipeListener first(options);
    EXPECT_TRUE(os::isNamedPipeBound(path.str()));
    try {
      os::NamedPipeListener second(options);
      ADD_FAILURE() << "second listener made";
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(EADDRINUSE, e.errorNumber());
      EXPECT_EQ(0, strncmp("name already bound", e.str(), 18)) << e.str();
    }
    struct stat st;
    ASSERT_EQ(0, stat(path.str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
  }
  EXPECT_NE(0, access(path.str(), F_OK));  // removed with the listener

  // A socket file nobody listens on.
  plat::UniqueFd stale(os::socketCloexec(AF_UNIX, SOCK_STREAM, 0));
  struct sockaddr_un sun = {};
  sun.sun_family = AF_UNIX;
  strcpy(sun.sun_path, path.str());
  ASSERT_EQ(0, bind(stale.get(), reinterpret_cast<struct sockaddr*>(&sun), sizeof sun));
  stale.reset();
  EXPECT_FALSE(os::isNamedPipeBound(path.str()));
  os::NamedPipeListener replacing(options);
  EXPECT_TRUE(os::isNamedPipeBound(path.str()));
}

TEST_F(NamedPipeTest, PathsTooLongFailWithENAMETOOLONG) {
  std::string path = dir + "/" + std::string(size_t(os::maxNamedPipePath()), 'x');
  os::NamedPipeListener::Options options;
  options.path = path.c_str();
  try {
    os::NamedPipeListener listener(options);
    ADD_FAILURE() << "listener made";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(ENAMETOOLONG, e.errorNumber());
  }
  EXPECT_EQ(ENAMETOOLONG, errorOf([](const char* p) { os::UnixIo io(p); }, path.c_str()));
  EXPECT_NE(0, access(dir.c_str(), F_OK));  // nothing was made
}

TEST_F(NamedPipeTest, ConnectionsCarryTheirPeerAndPassTheCredentialCheck) {
  io::FdSelectManager manager;
  plat::String path = os::getNamedPipePath("ep");
  os::NamedPipeListener::Options options;
  options.path = path.str();
  os::NamedPipeListener listener(options);
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  os::UnixIo* client = new os::UnixIo(path.str());
  for (int i = 0; i < 50 && acceptor.accepted.empty(); ++i)
    manager.processEvents(100);
  ASSERT_EQ(1u, acceptor.accepted.size());
  io::Io* server = acceptor.accepted[0];
  EXPECT_TRUE(server->hasProperty(io::Io::Incoming));
  EXPECT_TRUE(server->hasProperty(io::Io::SecureTransport));
  os::namedPipeCredCheck(server, geteuid());
  EXPECT_THROW(os::namedPipeCredCheck(server, geteuid() + 1), plat::Exception);
  const std::string uid = std::to_string(geteuid());
  EXPECT_EQ("<unix-client-" + std::string(path.str()) + "-uid-" + uid + ">",
            client->displayName().str());
  EXPECT_EQ("<unix-server-" + std::string(path.str()) + "-uid-" + uid + ">",
            server->displayName().str());
  EXPECT_EQ("[unix:" + std::string(path.str()) + "]", client->peerEndpoint().str());
  EXPECT_STREQ("", server->peerEndpoint().str());  // the client has no name
  client->shutdown(false, false);
}

TEST_F(NamedPipeTest, APeerOfAnotherUserIsRefusedByTheCredentialCheck) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to run a peer as another user";
  io::FdSelectManager manager;
  // A directory the other user can reach, with a socket anyone may use.
  std::string shared = "/tmp/." + comp + "-other";
  ASSERT_EQ(0, mkdir(shared.c_str(), 0755));
  ASSERT_EQ(0, chmod(shared.c_str(), 0755));  // whatever the umask
  std::string path = shared + "/npapp.ep";
  os::NamedPipeListener::Options options;
  options.path = path.c_str();
  options.createDir = false;
  options.privateSocket = false;
  os::NamedPipeListener listener(options);
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setuid(kNobody) != 0) _exit(2);
    try {
      os::UnixIo client(path.c_str());
      os::setBlocking(client.fd, true);
      char c;
      ssize_t n = read(client.fd, &c, 1);  // until the server closes
      _exit(n >= 0 ? 0 : 3);
    } catch (...) {
      _exit(4);
    }
  }
  for (int i = 0; i < 50 && acceptor.accepted.empty(); ++i)
    manager.processEvents(100);
  ASSERT_EQ(1u, acceptor.accepted.size());
  EXPECT_THROW(os::namedPipeCredCheck(acceptor.accepted[0], geteuid()), plat::Exception);
  os::namedPipeCredCheck(acceptor.accepted[0], kNobody);
  acceptor.accepted[0]->shutdown(false, false);
  acceptor.accepted.clear();
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(NamedPipeTest, ARemovedSocketFileIsRecreatedByTheRefresh) {
  os::NamedPipeListener::refreshInterval().setInt(1, 10);
  io::FdSelectManager manager;
  plat::String path = os::getNamedPipePath("ep");
  os::NamedPipeListener::Options options;
  options.path = path.str();
  os::NamedPipeListener listener(options);
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  ASSERT_EQ(0, unlink(path.str()));
  EXPECT_FALSE(os::isNamedPipeBound(path.str()));
  auto start = std::chrono::steady_clock::now();
  while (!os::isNamedPipeBound(path.str()) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    manager.processEvents(100);
  os::NamedPipeListener::refreshInterval().unset(10, false);
  EXPECT_TRUE(os::isNamedPipeBound(path.str()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // And it accepts again.
  os::UnixIo* client = new os::UnixIo(path.str());
  for (int i = 0; i < 50 && acceptor.accepted.size() < 2; ++i)
    manager.processEvents(100);
  EXPECT_GE(acceptor.accepted.size(), 1u);
  client->shutdown(false, false);
}

TEST_F(NamedPipeTest, StaleSocketsAreSweptAndLiveOnesKept) {
  io::FdSelectManager manager;
  plat::String live = os::getNamedPipePath("live");
  plat::String stalePath = os::getNamedPipePath("gone");
  os::NamedPipeListener::Options options;
  options.path = live.str();
  os::NamedPipeListener listener(options);
  {
    plat::UniqueFd stale(os::socketCloexec(AF_UNIX, SOCK_STREAM, 0));
    struct sockaddr_un sun = {};
    sun.sun_family = AF_UNIX;
    strcpy(sun.sun_path, stalePath.str());
    ASSERT_EQ(0, bind(stale.get(), reinterpret_cast<struct sockaddr*>(&sun), sizeof sun));
  }
  os::removeStaleNamedPipes(nullptr, "npapp");
  EXPECT_EQ(0, access(live.str(), F_OK));
  EXPECT_NE(0, access(stalePath.str(), F_OK));
}

// A uid no account uses, for a throw-away user played by forked children.
uid_t unusedUid() {
  uid_t uid = 61000 + uid_t(getpid() % 3000);
  while (getpwuid(uid)) uid++;
  return uid;
}

// A child process killed and reaped when the holder goes.
struct Child {
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
};

// Owner, mode and existence of every entry of dir.
std::map<std::string, std::string> describeDir(const std::string& dir) {
  std::map<std::string, std::string> entries;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      struct stat st;
      if (strcmp(e->d_name, "..") != 0 && lstat((dir + "/" + e->d_name).c_str(), &st) == 0)
        entries[e->d_name] = std::to_string(st.st_uid) + " " + std::to_string(st.st_mode);
    }
    closedir(d);
  }
  return entries;
}

TEST_F(NamedPipeTest, ARootListenerForAUserNeverActsOutsideTheUsersDirectory) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to listen for another user";
  io::FdSelectManager manager;
  const uid_t user = unusedUid();
  const std::string userDir = "/tmp/." + comp + "-" + std::to_string(user);
  const std::string moved = userDir + ".moved";
  const std::string path = userDir + "/npapp.ep";
  // Root's own files, one named like the socket, in a directory the user
  // can reach.
  const std::string bait = "/tmp/." + comp + "-bait";
  ASSERT_EQ(0, mkdir(bait.c_str(), 0755));
  for (const char* name : {"npapp.ep", "target"}) {
    plat::UniqueFd fd(open((bait + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd);
  }
  const std::map<std::string, std::string> before = describeDir(bait);
  struct Cleanup {
    ~Cleanup() {
      std::string cmd = "rm -rf '" + a + "' '" + b + "' '" + c + "'";
      EXPECT_EQ(0, system(cmd.c_str()));
    }
    std::string a, b, c;
  } cleanup{userDir, moved, bait};

  // The user swaps the socket's name for a link to a root file and the
  // directory for a link to a root directory, over and over.
  Child attacker;
  attacker.pid = fork();
  ASSERT_GE(attacker.pid, 0);
  if (attacker.pid == 0) {
    if (setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0) _exit(2);
    const std::string target = bait + "/target";
    for (;;) {
      unlink(path.c_str());
      symlink(target.c_str(), path.c_str());
      if (rename(userDir.c_str(), moved.c_str()) == 0) {
        symlink(bait.c_str(), userDir.c_str());
        unlink(userDir.c_str());
        rename(moved.c_str(), userDir.c_str());
      }
    }
  }

  os::NamedPipeListener::Options options;
  options.path = path.c_str();
  options.owner = int(user);
  int made = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int i = 0; i < 5000 && std::chrono::steady_clock::now() < end; i++) {
    try {
      os::NamedPipeListener listener(options);
      made++;
    } catch (const plat::Exception&) {
      // The user's games may well refuse a listener; only harm counts.
    }
  }
  kill(attacker.pid, SIGKILL);
  waitpid(attacker.pid, nullptr, 0);
  attacker.pid = -1;
  EXPECT_EQ(before, describeDir(bait)) << made << " listeners made";

  // Left alone, the listener gives the user the socket in a directory of
  // the user's own.
  EXPECT_EQ(0, system(("rm -rf '" + userDir + "' '" + moved + "'").c_str()));
  {
    os::NamedPipeListener listener(options);
    struct stat st;
    ASSERT_EQ(0, lstat(userDir.c_str(), &st));
    EXPECT_EQ(user, st.st_uid);
    EXPECT_EQ(040700u, st.st_mode);
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_EQ(user, st.st_uid);
    EXPECT_EQ(unsigned(S_IFSOCK | S_ISVTX | 0600), st.st_mode);
    EXPECT_TRUE(os::isNamedPipeBound(path.c_str()));
  }
  EXPECT_NE(0, access(path.c_str(), F_OK));
}

// In a child about to exec: ends it with the number of the first
// descriptor that would survive exec although it was not expected to (255
// for any above 254), naming what it is on standard error, else lets it end
// with 0. Under the sanitizers pipes are left out: their runtime probes
// memory through a pipe it makes without close-on-exec (UBSan's check of a
// dynamic type, on any thread), which a child forked meanwhile holds. The
// code under test makes no pipe on the other threads.
struct InheritanceCheck : os::LaunchProcess::PreExec {
  void preExec(os::LaunchProcess&, int) override {
    for (int fd = 3; fd < kMax; fd++) {
      int flags = fcntl(fd, F_GETFD);
      if (flags < 0 || (flags & FD_CLOEXEC) || expected[fd]) continue;
      char link[64], target[256], line[400];
      snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      ssize_t n = readlink(link, target, sizeof target - 1);
      target[n > 0 ? n : 0] = 0;
#ifdef __SANITIZE_ADDRESS__
      if (strncmp(target, "pipe:", 5) == 0) continue;
#endif
      int length = snprintf(line, sizeof line, "inherited descriptor %d: %s\n", fd, target);
      ssize_t ignored = write(2, line, size_t(length));
      (void)ignored;
      _exit(fd < 255 ? fd : 255);
    }
  }
  static const int kMax = 1024;
  bool expected[kMax] = {};
};

TEST_F(NamedPipeTest, ChildrenStartedWhileOtherThreadsSweepConnectAndAcceptInheritNothing) {
  io::FdSelectManager manager;
  // What a child inherits anyway: whatever this test program was given open
  // across exec.
  InheritanceCheck check;
  for (int fd = 3; fd < InheritanceCheck::kMax; fd++) {
    int flags = fcntl(fd, F_GETFD);
    check.expected[fd] = flags >= 0 && !(flags & FD_CLOEXEC);
  }
  plat::String live = os::getNamedPipePath("live");
  os::NamedPipeListener::Options options;
  options.path = live.str();
  os::NamedPipeListener listener(options);
  os::setBlocking(listener.fd, false);
  // Live sockets give the sweep something to probe while it reads the
  // directory.
  std::vector<plat::UniqueFd> others;
  for (int i = 0; i < 20; i++) {
    plat::String otherPath = os::getNamedPipePath("other", nullptr, nullptr, i + 1);
    others.emplace_back(os::socketCloexec(AF_UNIX, SOCK_STREAM, 0));
    struct sockaddr_un sun = {};
    sun.sun_family = AF_UNIX;
    strcpy(sun.sun_path, otherPath.str());
    ASSERT_EQ(0, bind(others.back().get(), reinterpret_cast<struct sockaddr*>(&sun), sizeof sun));
    ASSERT_EQ(0, listen(others.back().get(), 1));
  }

  // The accepting thread stops last: a connect waits while the backlog is
  // full.
  std::atomic<bool> stop(false), stopAccepting(false);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; i++) {
    threads.emplace_back([&] {
      while (!stop) os::removeStaleNamedPipes("other", "npapp");
    });
  }
  threads.emplace_back([&] {
    while (!stop) {
      try {
        (new os::UnixIo(live.str()))->shutdown(false, false);
      } catch (const plat::Exception&) {
      }
    }
  });
  std::thread acceptor([&] {
    while (!stopAccepting) {
      if (io::Io* io = listener.acceptIo()) io->shutdown(false, false);
    }
  });
  std::vector<int> leaks;
  for (int i = 0; i < 80 && leaks.size() < 3; i++) {
    os::LaunchProcess::Config cfg;  // no program: the child only runs the check
    os::LaunchProcess child(cfg);
    child.setPreExec(&check);
    child.start();
    int status = -1;
    child.wait(-1, &status);
    if (status != 0) leaks.push_back(status);
  }
  stop = true;
  for (std::thread& t : threads) t.join();
  stopAccepting = true;
  acceptor.join();
  EXPECT_TRUE(leaks.empty()) << leaks.size() << " children held more, the first descriptor "
                             << leaks[0];
}

TEST_F(NamedPipeTest, InheritedDescriptorsBecomeTheRightConnection) {
  io::FdSelectManager manager;
  int fds[2];
  os::makeSocketPair(fds);
  io::Io* local = os::ioFromFd(fds[0]);
  EXPECT_NE(nullptr, dynamic_cast<os::UnixIo*>(local));
  EXPECT_STREQ(("<unix-server-anon-uid-" + std::to_string(geteuid()) + ">").c_str(),
               local->displayName().str());
  int pipeFds[2];
  ASSERT_EQ(0, pipe(pipeFds));
  io::Io* pipeIo = os::ioFromFd(pipeFds[0]);
  plat::UniqueFd tcp(os::socketCloexec(AF_INET, SOCK_STREAM, 0));
  io::Io* tcpIo = os::ioFromFd(tcp.release());
  EXPECT_NE(nullptr, dynamic_cast<io::TcpIo*>(tcpIo));
  tcpIo->shutdown(false, false);
  EXPECT_EQ(nullptr, dynamic_cast<os::UnixIo*>(pipeIo));
  EXPECT_FALSE(os::getInheritable(pipeFds[0]));
  local->shutdown(false, false);
  pipeIo->shutdown(false, false);
  close(fds[1]);
  close(pipeFds[1]);
}

}  // namespace
