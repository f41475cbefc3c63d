// The elevated launch through the authorization stand-in. Tests run as
// root; the path of a user who must ask for rights runs in a forked child
// whose effective user is "nobody" while its saved user stays root, which
// is what a tool started by the service sees (real user the caller,
// effective user root) and what "-nozombie" mends.
#include "tqcore/base/os/Authorization.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "Security/AuthorizationStandIn.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/LaunchErrors.h"
#include "tqcore/base/os/LaunchWithNamedPipe.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/LaunchWithPipe.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/InStream.h"
#include "testsupport/LaunchTest.h"

namespace {

using testsupport::asNobody;
using testsupport::childLoop;
using testsupport::PipeReceiver;
using testsupport::runUntil;
using testsupport::readLine;
using testsupport::reportField;

// waitpid(-1, WNOHANG) fails with ECHILD only when this process has no child at all, running or
// ended. A running child gives 0. An ended child is reaped by this very check, so calling it has a
// side effect.
bool noChildren() {
  int ws;
  return waitpid(-1, &ws, WNOHANG) < 0 && errno == ECHILD;
}


// The report child, with elevation on and the single trailing argument "t". The expectations'
// args=t matches that argument.
os::LaunchProcess::Config childConfig(const char* prompt) {
  os::LaunchProcess::Config cfg;
  cfg.args = {TQ_LAUNCH_CHILD, "report"};
  cfg.trailingArgs = {"t"};
  cfg.elevate = true;
  cfg.prompt = plat::String(prompt);
  return cfg;
}

// Launches the report child elevated through LaunchWithPipe and describes
// what it reported and whether it was reaped once it ended.
std::string launchAndDescribe() {
  childLoop();
  os::LaunchWithPipe launcher(childConfig("Install the helper"));
  PipeReceiver receiver;
  launcher.start(&receiver);
  // A launch that never connects gives a readable text for the comparison, instead of a read on a
  // null io.
  if (!runUntil([&] { return bool(receiver.io); })) return "no connection";
  std::string line = readLine(*receiver.io.get());
  pid_t pid = std::stoi(reportField(line, "pid"));
  // After the channel is closed, the test waits until the pid is gone. kill(pid, 0) still succeeds
  // on a zombie, so ESRCH means the child was reaped and not only ended.
  receiver.io.reset();
  bool reaped = runUntil([&] { return kill(pid, 0) < 0 && errno == ESRCH; });
  return "ruid=" + reportField(line, "ruid") + " euid=" + reportField(line, "euid") + " pipe=" +
         reportField(line, "pipe") + " args=" + reportField(line, "args") + " ld=" + reportField(line, "ld") +
         " path=" + reportField(line, "path") + " prompts=" +
         std::to_string(AuthorizationStandInPromptCount()) + " prompt=" +
         AuthorizationStandInLastPrompt() + (reaped ? " reaped" : " not-reaped");
}

TEST(ElevatedLaunch, GrantedUserStartsTheToolAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play a user with a saved root id";
  setenv("LD_TQ_PROBE", "1", 1);
  // The launch runs under asNobody with consent granted, so it takes the prompting path. Every
  // reported field goes into one string, so a single comparison shows every difference at once.
  std::string result = asNobody([] {
    AuthorizationStandInSetConsent(kAuthorizationStandInGrant);
    return launchAndDescribe();
  });
  EXPECT_EQ(result,
            "ruid=0 euid=0 pipe=0 args=t ld=0 path=/usr/bin:/bin:/usr/sbin:/sbin prompts=1 "
            "prompt=Install the helper reaped");
  // This still runs when the EXPECT above fails, since EXPECT does not return from the test.
  unsetenv("LD_TQ_PROBE");
}

TEST(ElevatedLaunch, RootNeedsNoPrompt) {
  if (geteuid() != 0) GTEST_SKIP() << "runs as root";
  childLoop();
  // Deny would make a prompted launch fail. A success with zero prompts therefore shows that root
  // skips the prompt.
  AuthorizationStandInSetConsent(kAuthorizationStandInDeny);  // never asked
  io::IoPtr io = os::launchViaAewp(childConfig("p"));
  std::string line = readLine(*io.get());
  EXPECT_EQ(reportField(line, "euid"), "0");
  EXPECT_EQ(AuthorizationStandInPromptCount(), 0);
  pid_t pid = std::stoi(reportField(line, "pid"));
  io.reset();
  EXPECT_TRUE(runUntil([&] { return kill(pid, 0) < 0 && errno == ESRCH; }));
}

TEST(ElevatedLaunch, RefusalsAndFailures) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play a user with a saved root id";
  struct Case {
    AuthorizationStandInConsent consent;
    bool asNobody;
    const char* tool;
    const char* expected;  // the exception's type name and a part of its text
  };
  const Case cases[] = {
      {kAuthorizationStandInCancel, true, TQ_LAUNCH_CHILD,
       "ElevateCancelled: Elevation cancelled or not supported."},
      {kAuthorizationStandInDeny, true, TQ_LAUNCH_CHILD, "LaunchFailed: (-60005)"},
      {kAuthorizationStandInExecFailure, false, TQ_LAUNCH_CHILD, "LaunchFailed: (-60031)"},
      {kAuthorizationStandInGrant, false, "/nonexistent", "LaunchFailed: (-60031)"},
  };
  for (const Case& c : cases) {
    auto attempt = [&c] {
      loc::LocaleSetter english("en");
      AuthorizationStandInSetConsent(c.consent);
      os::LaunchProcess::Config cfg = childConfig("p");
      // Only the program changes. With "/nonexistent" a granted launch fails at exec.
      cfg.args[0] = c.tool;
      try {
        os::launchViaAewp(cfg);
        return std::string("launched");
      } catch (const plat::Exception& e) {
        std::string text = e.str();
        std::string expected = c.expected;
        // The part after the first ": " is looked for in the message, e.g. "LaunchFailed:
        // (-60005)" gives "(-60005)". A message holding that part prints as the expected text; any
        // other prints whole, so a failure shows the real message.
        std::string part = expected.substr(expected.find(": ") + 2);
        std::string shown = std::string(e.typeName()) + ": " +
                            (text.find(part) != std::string::npos ? part : text);
        // No failure may leave a child behind. noChildren also reaps one that has already ended.
        return shown + (noChildren() ? "" : " (a child was left)");
      }
    };
    // Only the cancel and deny cases run under asNobody, where a prompt is shown; the others run
    // as root.
    EXPECT_EQ(c.asNobody ? asNobody(attempt) : attempt(), c.expected) << c.expected;
  }
}

TEST(ElevatedLaunch, ToolEnvironmentErrorNeedsTheIdExchange) {
  if (geteuid() != 0) GTEST_SKIP() << "runs as root";
  AuthorizationStandInSetConsent(kAuthorizationStandInToolEnvironmentError);
  os::LaunchProcess::Config cfg = childConfig(nullptr);
  // Without the pipe argument there is no id exchange, so the tool environment status cannot count
  // as a started tool.
  cfg.noPipeArg = true;
  cfg.args = {TQ_LAUNCH_CHILD, "echo", "0"};
  try {
    os::launchViaAewp(cfg);
    FAIL();
  } catch (const os::LaunchFailed& e) {
    // The status appears in the LaunchFailed text.
    EXPECT_NE(strstr(e.str(), "(-60032)"), nullptr) << e.str();
  }

  childLoop();
  // With the same consent but with the id exchange, the launch succeeds and the tool runs as root.
  io::IoPtr io = os::launchViaAewp(childConfig(nullptr));
  std::string line = readLine(*io.get());
  EXPECT_EQ(reportField(line, "euid"), "0");
  AuthorizationStandInSetConsent(kAuthorizationStandInSystem);
  // Reaped here, so that no later test finds a child it did not start. The
  // tool started without the id exchange has no known pid: only the last
  // wait reaps it.
  pid_t pid = std::stoi(reportField(line, "pid"));
  io.reset();
  EXPECT_TRUE(runUntil([&] { return kill(pid, 0) < 0 && errno == ESRCH; }));
  EXPECT_TRUE(runUntil(noChildren));
}

TEST(ElevatedLaunch, NamedPipeLaunchThroughTheService) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play a user with a saved root id";
  // A per-process path component, set in the environment and in AppInfo, keeps concurrent runs
  // from sharing the named pipe's directory.
  std::string comp = "tqelevate" + std::to_string(getpid());
  setenv("TQ_LAUNCH_CHILD_PATHCOMP", comp.c_str(), 1);
  std::string result = asNobody([&] {
    childLoop();
    os::AppInfo::set("app", "co", comp.c_str(), nullptr, nullptr);
    std::string out;
    AuthorizationStandInSetConsent(kAuthorizationStandInGrant);
    {
      os::LaunchWithNamedPipe launcher(childConfig("Named"));
      io::IoPtr io = launcher.launchSync();
      std::string line = readLine(*io.get());
      out = "euid=" + reportField(line, "euid") + " args=" + reportField(line, "args") +
            " prompt=" + AuthorizationStandInLastPrompt();
    }
    AuthorizationStandInSetConsent(kAuthorizationStandInCancel);
    try {
      // Under Cancel the second launch must throw ElevateCancelled, which appends " cancelled".
      os::LaunchWithNamedPipe(childConfig("Named")).launchSync();
      out += " launched";
    } catch (const os::ElevateCancelled&) {
      out += " cancelled";
    }
    // rmdir's result is not checked, so a directory that is still in use just stays.
    rmdir(os::getTempDir().str());
    return out;
  });
  unsetenv("TQ_LAUNCH_CHILD_PATHCOMP");
  EXPECT_EQ(result, "euid=0 args=t prompt=Named cancelled");
}

// This process's children that have ended and wait to be reaped.
int zombieChildren() {
  int zombies = 0;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      std::string stat = "/proc/" + std::string(e->d_name) + "/stat";
      // The "re" mode opens close-on-exec (glibc). Entries that are not processes fail to open and
      // are skipped.
      FILE* f = fopen(stat.c_str(), "re");
      if (!f) continue;
      // A zeroed buffer and a read of at most 511 bytes keep the line NUL-terminated for strrchr.
      char line[512] = {};
      size_t n = fread(line, 1, sizeof(line) - 1, f);
      fclose(f);
      // "pid (name) state ppid ...": the name may hold anything but ')'.
      const char* close = strrchr(line, ')');
      char state = 0;
      int ppid = 0;
      // Only zombies ('Z') whose parent is this process count.
      if (n > 0 && close && sscanf(close + 1, " %c %d", &state, &ppid) == 2 && state == 'Z' &&
          ppid == getpid())
        zombies++;
    }
    closedir(d);
  }
  return zombies;
}

TEST(ElevatedLaunch, NamedPipeLaunchesThroughTheServiceLeaveNoZombie) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play a user with a saved root id";
  std::string comp = "tqelevatez" + std::to_string(getpid());
  setenv("TQ_LAUNCH_CHILD_PATHCOMP", comp.c_str(), 1);
  std::string result = asNobody([&] {
    childLoop();
    os::AppInfo::set("app", "co", comp.c_str(), nullptr, nullptr);
    AuthorizationStandInSetConsent(kAuthorizationStandInGrant);
    // Twenty-five launches in a row give any zombie left by the reaping path a chance to show.
    for (int i = 0; i < 25; i++) {
      os::LaunchWithNamedPipe launcher(childConfig("Named"));
      io::IoPtr io = launcher.launchSync();
      readLine(*io.get());
    }
    rmdir(os::getTempDir().str());
    // The tools have detached and their first processes ended by now, or
    // soon: none of them may stay behind unreaped.
    int64_t end = plat::monotonicNow() + 10000 * plat::TicksPerMs;
    int zombies;
    while ((zombies = zombieChildren()) > 0 && plat::monotonicNow() < end) usleep(50000);
    return std::to_string(zombies) + " zombies";
  });
  unsetenv("TQ_LAUNCH_CHILD_PATHCOMP");
  EXPECT_EQ(result, "0 zombies");
}

TEST(Authorization, ExecuteNeedsAuthorizeFirst) {
  // authorize() is never called, so no reference exists.
  os::Authorization auth("p", nullptr);
  char* args[] = {nullptr};
  try {
    auth.execute("/bin/true", args, nullptr);
    FAIL();
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.str(), "Cannot perform command without authorization reference");
  }
}

}  // namespace
