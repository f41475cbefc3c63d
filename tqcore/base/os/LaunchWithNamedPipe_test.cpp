// The named-pipe launch with real children (the launch child program). Each
// test takes a path component of its own, so that its private directory
// and launch sockets are not shared with tests running beside it.
#include "tqcore/base/os/LaunchWithNamedPipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/LaunchErrors.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/NamedPipeListener.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/UniqueFd.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"
#include "testsupport/LaunchTest.h"
#include "testsupport/TempDir.h"

namespace {

using testsupport::childLoop;
using testsupport::PipeReceiver;
using testsupport::runUntil;
using testsupport::readLine;
using testsupport::reportField;

// A private directory of this test's own, removed with what it holds.
struct OwnTempDir {
  OwnTempDir() {
    std::string comp = "tqlaunch" + std::to_string(getpid());
    os::AppInfo::set("app", "co", comp.c_str(), nullptr, nullptr);
    setenv("TQ_LAUNCH_CHILD_PATHCOMP", comp.c_str(), 1);
    dir = os::getTempDir().str();
  }
  ~OwnTempDir() {
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(dir.c_str());
  }
  // The path of the one launch socket in the directory, or "".
  std::string launchSocket() const {
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (strstr(e->d_name, ".launchpipe")) found = dir + "/" + e->d_name;
      closedir(d);
    }
    return found;
  }
  std::string dir;
};

os::LaunchProcess::Config reportChild() {
  os::LaunchProcess::Config cfg;
  cfg.args = {TQ_LAUNCH_CHILD, "report"};
  cfg.trailingArgs = {"t"};
  return cfg;
}

TEST(LaunchWithNamedPipe, ChildConnectsBackAndGetsTheSecret) {
  OwnTempDir temp;
  childLoop();
  os::LaunchWithNamedPipe launcher(reportChild());
  PipeReceiver receiver;
  launcher.start(&receiver);
  ASSERT_TRUE(runUntil([&] { return receiver.calls > 0; }));
  ASSERT_TRUE(receiver.io);
  std::string line = readLine(*receiver.io.get());
  EXPECT_EQ(reportField(line, "pipe").find(temp.dir + "/app.launchpipe"), 0u) << line;
  EXPECT_EQ(reportField(line, "args"), "t") << line;
  EXPECT_EQ(temp.launchSocket(), "");  // the listener is gone with its socket file
  pid_t pid = std::stoi(reportField(line, "pid"));
  receiver.io.reset();
  EXPECT_TRUE(runUntil([&] { return kill(pid, 0) < 0 && errno == ESRCH; }));
}

TEST(LaunchWithNamedPipe, ChildThatNeverConnectsGivesAnEmptyHolder) {
  OwnTempDir temp;
  childLoop();
  struct Case {
    const char* script;
    int atLeastMs;  // a child that ended with 0 may still connect for 5 s
  };
  for (const Case& c : {Case{"exit 3", 0}, Case{"exit 0", 5000}}) {
    os::LaunchProcess::Config cfg;
    cfg.args = {"/bin/sh", "-c", c.script};
    os::LaunchWithNamedPipe launcher(cfg);
    PipeReceiver receiver;
    int64_t start = plat::monotonicNow();
    launcher.start(&receiver);
    ASSERT_TRUE(runUntil([&] { return receiver.calls > 0; }, 30)) << c.script;
    EXPECT_FALSE(receiver.io) << c.script;
    EXPECT_GE(plat::monotonicNow() - start, int64_t(c.atLeastMs) * 10000) << c.script;
    childLoop().processEvents(50);
    EXPECT_EQ(receiver.calls, 1);
  }
}

TEST(LaunchWithNamedPipe, ImpostorOfTheSameUserIsRefused) {
  OwnTempDir temp;
  childLoop();
  // The real child connects only once the impostor (this process, same
  // user) has been refused: it waits for a line on a FIFO.
  testsupport::TempDir gate;
  std::string go = gate.file("go");
  ASSERT_EQ(0, mkfifo(go.c_str(), 0600));
  os::LaunchProcess::Config cfg;
  cfg.args = {"/bin/sh", "-c", "read line < '" + go + "'; exec \"$0\" report \"$@\"",
              TQ_LAUNCH_CHILD};
  os::LaunchWithNamedPipe launcher(cfg);
  PipeReceiver receiver;
  launcher.start(&receiver);
  std::string path = temp.launchSocket();
  ASSERT_NE(path, "");
  os::UnixIo impostor(path.c_str());
  // The loop accepts and refuses it: the impostor sees its channel closed
  // without a byte of the secret.
  ASSERT_TRUE(runUntil([&] {
    pollfd p = {impostor.fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }));
  char byte;
  EXPECT_LE(recv(impostor.fd, &byte, 1, MSG_DONTWAIT), 0);
  // Open for reading and writing, the FIFO's end opens at once and keeps
  // the line until the child reads it.
  plat::UniqueFd opened(open(go.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_EQ(1, write(opened.get(), "\n", 1));
  ASSERT_TRUE(runUntil([&] { return receiver.calls > 0; }));
  ASSERT_TRUE(receiver.io);
  EXPECT_NE(readLine(*receiver.io.get()).find("pipe=" + path), std::string::npos);
}

TEST(LaunchWithNamedPipe, ChildRefusesAWrongHash) {
  OwnTempDir temp;
  childLoop();
  std::string path = temp.dir + "/app.fake";
  os::NamedPipeListener::Options options;
  options.path = path.c_str();
  os::NamedPipeListener listener(options);

  unsigned char other[32] = {1};
  plat::MBuf<unsigned char> hash;
  crypto::shaDigest(256, 32, other, hash);
  os::LaunchProcess::Config cfg;
  cfg.args = {TQ_LAUNCH_CHILD, "report", "-lppDebug", "-hash",
              plat::binToHex(hash.data(), hash.length()).str(), path};
  os::LaunchProcess child(cfg);
  child.start();
  io::Io* accepted = nullptr;
  ASSERT_TRUE(runUntil([&] { return (accepted = listener.acceptIo()) != nullptr; }));
  io::IoPtr server(accepted);
  unsigned char secret[32] = {2};
  server->getOutStream()->writeBytes(secret, 32);
  server->getOutStream()->flush();
  int status = 0;
  EXPECT_TRUE(child.wait(10000, &status));
  EXPECT_EQ(status, 1);
  std::string log = testsupport::readFile(temp.dir + "/lppDebug.log");
  EXPECT_NE(log.find("connecting to '" + path + "'"), std::string::npos) << log;
  EXPECT_NE(log.find("Bad hash"), std::string::npos) << log;
}

TEST(LaunchWithNamedPipe, SynchronousElevatedLaunch) {
  if (geteuid() != 0) GTEST_SKIP() << "an elevated launch as root needs no prompt";
  OwnTempDir temp;
  childLoop();
  os::LaunchProcess::Config cfg = reportChild();
  cfg.elevate = true;
  os::LaunchWithNamedPipe launcher(cfg);
  io::IoPtr io = launcher.launchSync();
  std::string line = readLine(*io.get());
  EXPECT_EQ(reportField(line, "euid"), "0");
  EXPECT_EQ(reportField(line, "args"), "t");

  cfg.args = {"/bin/false"};
  os::LaunchWithNamedPipe failing(cfg);
  try {
    failing.launchSync();
    FAIL();
  } catch (const os::LaunchFailed& e) {
    EXPECT_STREQ(e.str(), "Launch failed: elevate prog failed with status 1 for /bin/false");
  }
}

// Apart from the tests that make a folder: a death test's child runs its
// test again up to the statement that ends it, and removes nothing.
TEST(LaunchWithNamedPipe, SynchronousLaunchIsOnlyForElevatedOnes) {
  os::LaunchWithNamedPipe plain(reportChild());
  EXPECT_DEATH(plain.launchSync(), "Assertion 'cfg_.elevate'");
}

}  // namespace
