// The application loop on the main thread's run loop, and signals delivered
// through it. One program: the run-loop manager of the loop lives until the
// process exits.
#include "tqcore/base/os/AppLoop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "testsupport/LoopTest.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/SignalHandler.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace {

struct QuitTimer : plat::Timer::Callback {
  explicit QuitTimer(int code) : code(code) {}
  bool handleTimeout(plat::Timer*) override {
    os::AppLoop::quit(code);
    return false;
  }
  int code;
};

TEST(AppLoop, RunReturnsTheCodeOfQuit) {
  os::AppLoop loop;
  QuitTimer quitter(7);
  plat::Timer timer(&quitter);
  timer.start(10);
  EXPECT_EQ(7, loop.run());
  EXPECT_EQ(7, os::AppLoop::exitCode());

  // A quit before run ends the next run at once.
  os::AppLoop::quit(3);
  EXPECT_EQ(3, loop.run());
}

TEST(AppLoop, QuitWithoutALoopIsFatal) {
  EXPECT_DEATH(os::AppLoop::quit(1), "Assertion 'inst' failed");
}

TEST(AppLoop, SecondLoopIsFatal) {
  os::AppLoop loop;
  EXPECT_DEATH(os::AppLoop second, "Assertion '!inst' failed");
}

// Records the signals it handles and runs an optional action on each.
struct Recorder : os::SignalHandler::Callback {
  Recorder(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
  void handleSignal(int sig) override {
    log.push_back(name + std::string(":") + os::signalName(sig));
    if (action) action();
  }
  std::vector<std::string>& log;
  std::string name;
  std::function<void()> action;
};

TEST(SignalHandler, DispatchesInOrderAndHonoursRemovalDuringDispatch) {
  os::AppLoop loop;
  os::SignalHandler& handler = os::SignalHandler::instance();
  std::vector<std::string> log;
  Recorder early(log, "early"), late(log, "late");
  QuitTimer quitter(0);
  plat::Timer stop(&quitter);
  handler.setCallback(SIGUSR1, &early, true);
  handler.setCallback(SIGUSR2, &early, true);
  handler.setCallback(SIGUSR1, &late, true);
  // The newest callback runs first and takes the older one off SIGUSR1.
  late.action = [&] { handler.setCallback(SIGUSR1, &early, false); };
  raise(SIGUSR1);
  raise(SIGUSR2);
  raise(SIGUSR1);
  stop.start(200);
  loop.run();
  EXPECT_EQ((std::vector<std::string>{"late:SIGUSR1", "early:SIGUSR2", "late:SIGUSR1"}), log);
  handler.setCallback(SIGUSR1, &late, false);
  handler.setCallback(SIGUSR2, &early, false);
}

TEST(SignalHandler, TheLastRemovalRestoresTheDefaultAction) {
  os::AppLoop loop;
  os::SignalHandler& handler = os::SignalHandler::instance();
  std::vector<std::string> log;
  Recorder a(log, "a"), b(log, "b");
  auto action = [] {
    struct sigaction sa;
    sigaction(SIGHUP, nullptr, &sa);
    return sa.sa_handler;
  };
  handler.setCallback(SIGHUP, &a, true);
  handler.setCallback(SIGHUP, &b, true);
  EXPECT_NE(SIG_DFL, action());
  handler.setCallback(SIGHUP, &a, false);
  EXPECT_NE(SIG_DFL, action());
  handler.setCallback(SIGHUP, &b, false);
  EXPECT_EQ(SIG_DFL, action());
}

// The first registration made the kicker on a loop that has gone since: a
// later registration makes it again on the loop of its time. Run in a
// fresh process, where no earlier test made the kicker.
TEST(SignalHandler, ARegistrationAfterItsLoopHasGoneWakesTheLoopOfItsTime) {
  EXPECT_EXIT(
      {
        os::SignalHandler& handler = os::SignalHandler::instance();
        std::vector<std::string> log;
        Recorder recorder(log, "r");
        {
          io::FdSelectManager first;
          handler.setCallback(SIGUSR2, &recorder, true);
          raise(SIGUSR2);
          if (!testsupport::runUntil(first, [&] { return log.size() == 1; })) _exit(2);
          handler.setCallback(SIGUSR2, &recorder, false);
        }
        io::FdSelectManager second;
        handler.setCallback(SIGUSR2, &recorder, true);
        raise(SIGUSR2);
        bool woke = testsupport::runUntil(second, [&] { return log.size() == 2; });
        handler.setCallback(SIGUSR2, &recorder, false);
        _exit(woke ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

TEST(SignalHandler, SignalNamesAreThisSystemsNumbers) {
  EXPECT_STREQ("SIGINT", os::signalName(SIGINT));
  EXPECT_STREQ("SIGTERM", os::signalName(SIGTERM));
  EXPECT_STREQ("SIGUSR1", os::signalName(SIGUSR1));
  EXPECT_STREQ("SIGCHLD", os::signalName(SIGCHLD));
  EXPECT_EQ(nullptr, os::signalName(0));
  EXPECT_EQ(nullptr, os::signalName(64));
}

// Writes the texts of one source into a pipe, from the forked child.
struct PipeDest : plat::LogDest {
  explicit PipeDest(int fd) : plat::LogDest("testpipe"), fd(fd) {}
  void write(int, const char* source, const char* text) override {
    std::string line = std::string(source) + ": " + text + "\n";
    if (::write(fd, line.data(), line.size()) < 0) {
    }
  }
  int fd;
};

int runChildUntilSignal(int readyFd, int logFd) {
  PipeDest dest(logFd);
  plat::LogSrc src("AppTest");
  plat::setLogOverride("AppTest:testpipe:30");
  os::AppLoop loop;
  os::SignalHandlerApp app(&src);
  os::SignalHandler::instance().setCallback(SIGINT, &app, true);
  os::SignalHandler::instance().setCallback(SIGTERM, &app, true);
  if (::write(readyFd, "r", 1) != 1)
    return 20;
  return loop.run();
}

TEST(SignalHandler, SigtermEndsTheLoopWithCodeZeroAndIsLogged) {
  int ready[2], logPipe[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(logPipe));
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    close(logPipe[0]);
    _exit(runChildUntilSignal(ready[1], logPipe[1]));
  }
  close(ready[1]);
  close(logPipe[1]);
  plat::UniqueFd readyEnd(ready[0]), logEnd(logPipe[0]);
  char c;
  ASSERT_EQ(1, read(readyEnd.get(), &c, 1));
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  std::string output;
  char buf[256];
  ssize_t n;
  while ((n = read(logEnd.get(), buf, sizeof buf)) > 0)
    output.append(buf, size_t(n));
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ("AppTest: Got signal SIGTERM\n", output);
}

}  // namespace
