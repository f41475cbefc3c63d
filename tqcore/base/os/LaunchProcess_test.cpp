// Starting, waiting for and watching children. One fd manager serves the
// whole program: the signal handler's wake-up pipe lives on its loop.
#include "tqcore/base/os/LaunchProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "testsupport/LoggedValueCases.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SecretName.h"
#include "tqcore/base/plat/CmdLineSplit.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/FdInStream.h"
#include "testsupport/LaunchTest.h"
#include "testsupport/TempDir.h"

namespace {

using testsupport::childLoop;
using testsupport::runUntil;

// Runs the script with /bin/sh -c; the path is absolute, so these configs need no searchPath.
os::LaunchProcess::Config shell(const char* script) {
  os::LaunchProcess::Config cfg;
  cfg.args = {"/bin/sh", "-c", script};
  return cfg;
}

// Collects one byte at a time until the stream throws EndOfStream, which only comes once every
// write end of the child's pipe is closed.
std::string readAll(rdr::FdInStream& in) {
  std::string out;
  try {
    for (;;) out.push_back(char(in.readU8()));
  } catch (const rdr::EndOfStream&) {
  }
  return out;
}

// Stops at end of file or at a read error. End of file needs every write end in this process
// closed, so a caller's result depends on LaunchProcess no longer holding its copies.
std::string readFd(int fd) {
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof(buf))) > 0) out.append(buf, size_t(n));
  return out;
}

// No child of this process is left, reaped or not.
bool noChildren() {
  // waitpid with WNOHANG returns 0 while children run and a pid when a zombie waits, so only -1
  // with ECHILD proves that none is left.
  int ws;
  return waitpid(-1, &ws, WNOHANG) < 0 && errno == ECHILD;
}

// Does nothing; it is registered only so that SIGUSR1 is blocked while start runs.
struct Ignore : os::SignalHandler::Callback {
  void handleSignal(int) override {}
};

TEST(LaunchProcess, TheLaunchLineHidesWhatAddressesCarry) {
  testsupport::LogCapture capture("caplaunch", "LaunchProcess", 100);
  os::LaunchProcess::Config cfg = shell("exit 0");
  // "sh" becomes $0 of the script; the address and the path with a blank follow as positional
  // arguments.
  cfg.args.insert(cfg.args.end(),
                  {"sh", "https://u:pw@h/p?ticket=T0P&x=1#frag", "/tmp/a dir/f.txt"});
  os::LaunchProcess process(cfg);
  process.start();
  int status = -1;
  EXPECT_TRUE(process.wait(-1, &status));
  EXPECT_EQ(0, status);
  // One blank between arguments, the address without what it carries, the
  // path as it is.
  const testsupport::LogRecord line{
      100, "LaunchProcess",
      "Launching /bin/sh -c \"exit 0\" sh https://<redacted>@h/p?ticket=<redacted>&x=<redacted> "
      "\"/tmp/a dir/f.txt\""};
  const std::vector<testsupport::LogRecord> records = capture.records();
  // The count is exactly one, so the line is neither lost nor logged twice.
  EXPECT_EQ(1, std::count(records.begin(), records.end(), line)) << ::testing::PrintToString(records);
  // The raw user info, the query value and the fragment must be absent from every record, not only
  // from the launch line.
  for (const auto& r : records) {
    EXPECT_EQ(std::string::npos, r.text.find("pw")) << r.text;
    EXPECT_EQ(std::string::npos, r.text.find("T0P")) << r.text;
    EXPECT_EQ(std::string::npos, r.text.find("frag")) << r.text;
  }
}

TEST(LaunchProcess, TheLaunchLineHidesTheValuesOfCredentialOptions) {
  testsupport::LogCapture capture("caplaunch", "LaunchProcess", 100);
  os::LaunchProcess::Config cfg = shell("exit 0");
  cfg.args.insert(cfg.args.end(),
                  {"sh", "--token", "tok-V1", "-apiKey=V2", "-signInToken", "/tmp/V3", "--Password=V4",
                   "Secret=V5", "-Locale=de", "-target", "/", "-v", "--auth"});
  os::LaunchProcess process(cfg);
  process.start();
  int status = -1;
  EXPECT_TRUE(process.wait(-1, &status));
  // The option names stay, their values go; other options and words stay.
  const testsupport::LogRecord line{
      100, "LaunchProcess",
      "Launching /bin/sh -c \"exit 0\" sh --token <redacted> -apiKey=<redacted> -signInToken <redacted> "
      "--Password=<redacted> Secret=<redacted> -Locale=de -target / -v --auth"};
  const std::vector<testsupport::LogRecord> records = capture.records();
  EXPECT_EQ(1, std::count(records.begin(), records.end(), line)) << ::testing::PrintToString(records);

  // Every word of the one list, in the three forms, in any case.
  os::LaunchProcess::Config listed = shell("exit 0");
  listed.args.push_back("sh");
  // Each listed word is tried as a separate-value option, as an embedded upper-case name with "=",
  // and with a plural "s". Every value contains "HIDDEN", so any value that escapes redaction
  // shows up in the check below.
  for (const std::string& word : io::secretNameWords()) {
    std::string upper = word;
    for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    listed.args.insert(listed.args.end(), {"--" + word, "HIDDEN-" + word, "-x" + upper + "=HIDDEN",
                                           "-" + word + "s", "HIDDEN"});
  }
  os::LaunchProcess second(listed);
  second.start();
  EXPECT_TRUE(second.wait(-1, &status));
  int launched = 0;
  for (const auto& r : capture.records()) {
    if (r.text.find("Launching") == std::string::npos) continue;
    launched++;
    EXPECT_EQ(std::string::npos, r.text.find("HIDDEN")) << r.text;
  }
  // One line for each of the two launches in this test.
  EXPECT_EQ(2, launched);
}

// "-Name=value" keeps "-Name=" and writes the value as a value of Name.
TEST(LaunchProcess, TheLaunchLineWritesOptionsAsEveryWriterWritesNamedValues) {
  testsupport::LogCapture capture("caplaunch", "LaunchProcess", 100);
  os::LaunchProcess::Config cfg = shell("exit 0");
  cfg.args.push_back("sh");
  plat::DString expected;
  expected.append("Launching");
  // The expected line quotes the arguments with plat::appendQuotedArg, so the test compares
  // against the same quoting the launch line uses.
  for (const std::string& arg : cfg.args) plat::appendQuotedArg(expected, arg.c_str());
  for (const testsupport::LoggedValueCase& c : testsupport::loggedValueCases()) {
    // Each case goes in as "-name=value" and is expected back as "-name=" followed by the logged
    // form of that value.
    cfg.args.push_back(std::string("-") + c.name + "=" + c.value);
    plat::appendQuotedArg(expected, (std::string("-") + c.name + "=" + c.logged).c_str());
  }
  // Words of no option are values of no name.
  for (const char* word : {"#00ff00", "u:pw@proxy:3128"}) cfg.args.push_back(word);
  // Words that are not options keep their text; only the user part of the address is hidden.
  for (const char* word : {"#00ff00", "<redacted>@proxy:3128"}) plat::appendQuotedArg(expected, word);
  os::LaunchProcess process(cfg);
  process.start();
  int status = -1;
  EXPECT_TRUE(process.wait(-1, &status));
  const testsupport::LogRecord line{100, "LaunchProcess", expected.str()};
  const std::vector<testsupport::LogRecord> records = capture.records();
  EXPECT_EQ(1, std::count(records.begin(), records.end(), line)) << ::testing::PrintToString(records);
}

TEST(LaunchProcess, FailedExecThrowsWithTheChildsErrorAndLeavesNoZombie) {
  // Sets up the shared loop before any child exists.
  childLoop();
  Ignore ignore;
  os::SignalHandler::instance().setCallback(SIGUSR1, &ignore, true);  // a signal to block
  sigset_t before, after;
  // The mask is saved before start so it can be compared after the exec failure.
  sigprocmask(SIG_SETMASK, nullptr, &before);

  os::LaunchProcess::Config cfg;
  cfg.args = {"/nonexistent"};
  os::LaunchProcess process(cfg);
  try {
    process.start();
    FAIL() << "started";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.errorNumber(), ENOENT);
    EXPECT_NE(strstr(e.str(), "execve(/nonexistent)"), nullptr) << e.str();
  }
  sigprocmask(SIG_SETMASK, nullptr, &after);
  // Checks signals 1 to 64 one by one, so any signal that start blocked and did not restore makes
  // the test fail.
  for (int sig = 1; sig < 65; sig++)
    EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig)) << sig;
  // start has already reaped the child whose exec failed.
  EXPECT_TRUE(noChildren());
  os::SignalHandler::instance().setCallback(SIGUSR1, &ignore, false);
}

TEST(LaunchProcess, ExitStatusesAndSignals) {
  os::LaunchProcess exits(shell("exit 3"));
  exits.start();
  int status = 0;
  EXPECT_TRUE(exits.wait(-1, &status));
  EXPECT_EQ(status, 3);
  EXPECT_THROW(exits.wait(0, &status), plat::Exception);  // reaped: no child any more

  os::LaunchProcess sleeper(shell("exec sleep 30"));
  sleeper.start();
  // With 0 ms the wait looks once and returns false, because the child is still sleeping.
  EXPECT_FALSE(sleeper.wait(0, &status));
  int64_t start = plat::monotonicNow();
  EXPECT_FALSE(sleeper.wait(30, &status));
  // The bound counts 10000 monotonicNow units as one millisecond, to match the 30 ms wait.
  EXPECT_GE(plat::monotonicNow() - start, 30 * 10000);
  os::killPid(sleeper.pid(), SIGTERM);
  EXPECT_TRUE(sleeper.wait(5000, &status));
  // A child killed by a signal reports minus the signal number.
  EXPECT_EQ(status, -SIGTERM);
  EXPECT_TRUE(noChildren());
}

// status starts at 99, so a report that never came is not mistaken for a status of 0.
struct Exits : os::ProcessMonitor::Callback {
  void processExited(os::ProcessMonitor*, int s) override {
    calls++;
    status = s;
  }
  int calls = 0;
  int status = 99;
};

TEST(ProcessMonitor, ReportsAKilledChildOnce) {
  childLoop();
  os::LaunchProcess process(shell("exec sleep 30"));
  process.start();
  Exits exits;
  std::unique_ptr<os::ProcessMonitor> monitor = process.detach(&exits);
  // After detach the LaunchProcess has no child, so wait throws as it does for a process that was
  // never started.
  EXPECT_THROW(process.wait(0, nullptr), plat::Exception);
  childLoop().processEvents(100);  // the 0 ms look finds it still running
  EXPECT_EQ(exits.calls, 0);
  monitor->kill(SIGTERM);
  ASSERT_TRUE(runUntil([&] { return exits.calls > 0; }));
  EXPECT_EQ(exits.status, -SIGTERM);
  // Running more events after the report must not produce a second call.
  childLoop().processEvents(50);
  EXPECT_EQ(exits.calls, 1);
  // The monitor has already reaped the child, so destroying it leaves no zombie.
  monitor.reset();
  EXPECT_TRUE(noChildren());
}

TEST(ProcessMonitor, AReleasedChildIsNeitherWaitedForNorReported) {
  childLoop();
  os::LaunchProcess process(shell("exec sleep 30"));
  process.start();
  Exits exits;
  std::unique_ptr<os::ProcessMonitor> monitor = process.detach(&exits);
  // release hands the pid back and leaves the monitor with pid -1, so the monitor neither reaps
  // nor reports the child.
  pid_t pid = monitor->release();
  EXPECT_GT(pid, 0);
  EXPECT_EQ(monitor->pid(), -1);
  int64_t start = plat::monotonicNow();
  monitor.reset();  // would wait the child's 30 s if it still held it
  // The limit is 10 s in the same units, well below the child's 30 s sleep.
  EXPECT_LT(plat::monotonicNow() - start, 10 * 1000 * 10000LL);
  os::killPid(pid, SIGKILL);
  int status;
  // Nothing else holds the child now, so the test reaps it itself.
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  childLoop().processEvents(50);
  EXPECT_EQ(exits.calls, 0);
}

TEST(ProcessMonitor, SeesAChildThatEndedBeforeIt) {
  childLoop();
  os::LaunchProcess process(shell("exit 4"));
  process.start();
  // The child has ended (and its SIGCHLD has come) before the monitor is
  // made; it is left unreaped for the monitor.
  siginfo_t ended = {};
  // WNOWAIT blocks until the child has exited but leaves it waitable, so the monitor has to detect
  // an exit that happened before the monitor existed.
  ASSERT_EQ(0, waitid(P_PID, id_t(process.pid()), &ended, WEXITED | WNOWAIT));
  Exits exits;
  std::unique_ptr<os::ProcessMonitor> monitor = process.detach(&exits);
  ASSERT_TRUE(runUntil([&] { return exits.calls > 0; }));
  EXPECT_EQ(exits.status, 4);
}

TEST(LaunchProcess, SwappedRedirectionsArriveAtTheirTargets) {
  int a[2], b[2];
  ASSERT_EQ(pipe2(a, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(b, O_CLOEXEC), 0);
  plat::UniqueFd aRead(a[0]), bRead(b[0]);
  int aWrite = a[1], bWrite = b[1];
  // The child's aWrite is our bWrite and its bWrite our aWrite.
  std::string script = "echo to-a >&" + std::to_string(aWrite) + "; echo to-b >&" + std::to_string(bWrite);
  os::LaunchProcess process(shell(script.c_str()));
  // Each target descriptor is also the other redirection's source, so the child's setup must copy
  // both before it overwrites either one.
  process.redirectFd(aWrite, plat::UniqueFd(bWrite));
  process.redirectFd(bWrite, plat::UniqueFd(aWrite));
  process.start();
  int status = -1;
  EXPECT_TRUE(process.wait(-1, &status));
  EXPECT_EQ(status, 0);
  // The child wrote "to-a" to its aWrite, which is this process's bWrite, so the text arrives on
  // b.
  EXPECT_EQ(readFd(bRead.get()), "to-a\n");
  EXPECT_EQ(readFd(aRead.get()), "to-b\n");
}

TEST(LaunchProcess, OutputPipesFilesAndDuplicates) {
  testsupport::TempDir dir;
  std::string file = dir.file("out");
  os::LaunchProcess process(shell("echo out; echo err >&2; echo three >&3"));
  int childFd = -1;
  // With -1 the child's end keeps its own number, and that number is stored back into childFd.
  plat::UniqueFd fromChild = process.makeChildPipe(1, &childFd);
  EXPECT_GE(childFd, 0);
  process.redirectFile(false, 1, file.c_str(), false);
  // Standard error becomes a copy of the file that descriptor 1 now writes, so both lines land in
  // the file in order.
  process.redirectDup2(1, 2);
  plat::UniqueFd three = process.makeChildSocket(3);
  process.start();
  int status = -1;
  EXPECT_TRUE(process.wait(-1, &status));
  EXPECT_EQ(testsupport::readFile(file), "out\nerr\n");
  EXPECT_EQ(readFd(three.get()), "three\n");

  os::LaunchProcess hello(shell("echo hello; echo hidden >&2"));
  // Standard error goes to /dev/null, so "hidden" never reaches the stream.
  std::unique_ptr<rdr::FdInStreamOwn> in = hello.startWithOutput();
  EXPECT_EQ(readAll(*in), "hello\n");
  EXPECT_TRUE(hello.wait(-1, &status));
}

TEST(LaunchProcess, CloseFromLeavesOnlyTheStandardDescriptors) {
  // Opened without O_CLOEXEC, so the child inherits it unless closeFrom closes it.
  plat::UniqueFd leaked(open("/dev/null", O_RDONLY));  // inheritable on purpose
  ASSERT_TRUE(leaked);
  // The shell tests each number with stat, which opens no descriptor.
  std::string script = "n=0; while [ $n -le " + std::to_string(leaked.get() + 8) +
                       " ]; do [ -e /proc/$$/fd/$n ] && printf '%s ' $n; n=$((n+1)); done";
  for (int closeFrom : {-1, 3}) {
    os::LaunchProcess::Config cfg = shell(script.c_str());
    cfg.closeFrom = closeFrom;
    os::LaunchProcess process(cfg);
    std::unique_ptr<rdr::FdInStreamOwn> in = process.startWithOutput();
    std::string fds = readAll(*in);
    int status;
    process.wait(-1, &status);
    std::string leakedName = " " + std::to_string(leaked.get()) + " ";
    if (closeFrom == 3) {
      // With closeFrom 3 only the standard descriptors are left; descriptor 1 is the output pipe.
      EXPECT_EQ(fds, "0 1 2 ");
    } else {
      // A blank is put in front so that a match at the very start of the list still finds " n ".
      EXPECT_NE((" " + fds).find(leakedName), std::string::npos) << fds;
    }
  }
}

TEST(LaunchProcess, Environment) {
  setenv("TQ_LAUNCH_KEPT", "kept", 1);
  setenv("TQ_LAUNCH_DROPPED", "dropped", 1);
  struct Case {
    bool clearEnv;
    const char* expected;
  };
  // The set value wins and the unset one is gone in both cases; the inherited variable survives
  // only when clearEnv is false.
  for (const Case& c : {Case{false, "over|kept|"}, Case{true, "over||"}}) {
    os::LaunchProcess::Config cfg = shell("echo \"$TQ_LAUNCH_SET|$TQ_LAUNCH_KEPT|$TQ_LAUNCH_DROPPED\"");
    cfg.env["TQ_LAUNCH_SET"] = "over";
    cfg.unsetEnv = {"TQ_LAUNCH_DROPPED"};
    cfg.clearEnv = c.clearEnv;
    os::LaunchProcess process(cfg);
    std::unique_ptr<rdr::FdInStreamOwn> in = process.startWithOutput();
    EXPECT_EQ(readAll(*in), std::string(c.expected) + "\n") << c.clearEnv;
    int status;
    process.wait(-1, &status);
  }
  // Removes the variables so later tests do not inherit them.
  unsetenv("TQ_LAUNCH_KEPT");
  unsetenv("TQ_LAUNCH_DROPPED");
}

TEST(LaunchProcess, SearchPathAndTheShortForms) {
  os::LaunchProcess::Config cfg;
  cfg.args = {"sh", "-c", "exit 4"};
  cfg.searchPath = true;
  os::LaunchProcess process(cfg);
  process.start();
  int status;
  EXPECT_TRUE(process.wait(-1, &status));
  EXPECT_EQ(status, 4);
  // runProcessAndWait looks its program up on PATH, so the bare "sh" is found.
  EXPECT_EQ(os::runProcessAndWait({"sh", "-c", "exit 5"}), 5);

  cfg.args = {"tq-no-such-program"};
  os::LaunchProcess missing(cfg);
  try {
    missing.start();
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.errorNumber(), ENOENT);
    EXPECT_NE(strstr(e.str(), "tq-no-such-program does not exist or is not executable"), nullptr);
  }
}

TEST(LaunchProcess, DetachedAndReapedChildrenLeaveNoZombie) {
  childLoop();
  testsupport::TempDir dir;
  std::string mark = dir.file("mark");
  // After the double fork the grandchild belongs to no process of this test.
  os::launchProcessDetached({"/bin/sh", "-c", "echo x > " + mark});
  EXPECT_TRUE(noChildren());  // the grandchild is not ours
  // There is no child to wait for, so the test polls until the file appears.
  EXPECT_TRUE(runUntil([&] { return access(mark.c_str(), F_OK) == 0; }));

  os::LaunchProcess::Config cfg = shell("exit 0");
  // With dl 1, destroying the object hands the running child to the process-wide reaper.
  cfg.dl = 1;
  pid_t pid;
  {
    os::LaunchProcess process(cfg);
    process.start();
    pid = process.pid();
  }
  // A zombie still answers kill; a reaped child does not.
  EXPECT_TRUE(runUntil([&] { return kill(pid, 0) < 0 && errno == ESRCH; }));
}

TEST(LaunchProcess, KillErrorsAndMisuse) {
  try {
    // The test expects no process to exist with this id, so kill fails with ESRCH.
    os::killPid(0x3ffffff0, SIGTERM);
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.errorNumber(), ESRCH);
    // The 24 characters are exactly "kill(1073741808,SIGTERM)", so any text after them is not
    // compared.
    EXPECT_EQ(strncmp(e.str(), "kill(1073741808,SIGTERM)", 24), 0) << e.str();
  }
  EXPECT_DEATH(os::killPid(0, SIGTERM), "Assertion 'pid > 0'");
  os::LaunchProcess process(shell("true"));
  // Descriptor 5 was never redirected, so there is nothing to duplicate.
  EXPECT_DEATH(process.redirectDup2(5, 6), "redirectDup2: fd 5 not redirected");
  os::LaunchProcess::Config relative;
  relative.args = {"bin/true"};
  os::LaunchProcess bad(relative);
  // A relative program path without searchPath stops start at the assertion.
  EXPECT_DEATH(bad.start(), "isAbsolutePath");
  EXPECT_THROW(process.wait(0, nullptr), plat::Exception);  // not started
}

}  // namespace

namespace {

TEST(LaunchProcess, OutputIntoMemoryWithATimeOut) {
  os::LaunchProcess quick(shell("echo one; echo two >&2; exit 6"));
  std::string out;
  // Only standard output is collected; "two" goes to the inherited standard error.
  EXPECT_EQ(quick.runForOutput(out, 10000), 6);
  EXPECT_EQ(out, "one\n");

  os::LaunchProcess slow(shell("echo started; exec sleep 30"));
  out.clear();
  try {
    // Output written before the 300 ms limit stays in out; the child is killed and reaped before
    // the throw.
    slow.runForOutput(out, 300);
    FAIL();
  } catch (const plat::TimedOut& e) {
    EXPECT_STREQ(e.str(), "Timed out waiting for process to exit");
  }
  EXPECT_EQ(out, "started\n");
  EXPECT_TRUE(noChildren());
}

TEST(LaunchProcess, OutputAndErrorIntoOneFile) {
  testsupport::TempDir dir;
  std::string file = dir.file("log");
  // The first run truncates the file and the second appends to it, giving two copies.
  for (bool append : {false, true}) {
    os::LaunchProcess process(shell("echo out; echo err >&2"));
    process.redirectOutputToFile(file.c_str(), append);
    process.start();
    int status;
    process.wait(-1, &status);
  }
  EXPECT_EQ(testsupport::readFile(file), "out\nerr\nout\nerr\n");
}

TEST(LaunchProcess, StandardDescriptorsAndClosingFrom) {
  // In a child, so that this process keeps its own descriptors.
  pid_t pid = fork();
  // _exit ends the forked copy without running the test framework's exit handlers.
  if (pid == 0) {
    close(1);
    // Descriptor 1 is closed, so ensureStandardFds must reopen /dev/null on it.
    os::ensureStandardFds();
    bool reopened = fcntl(1, F_GETFD) >= 0;
    // Descriptors 0 to 2 are all open here, so a and b both get numbers of 3 or more.
    int a = open("/dev/null", O_RDONLY), b = open("/dev/null", O_RDONLY);
    // a falls in the closed range, while b is kept because it is listed.
    os::closeFdsFrom(3, {b});
    bool ok = reopened && fcntl(a, F_GETFD) < 0 && fcntl(b, F_GETFD) >= 0 && fcntl(2, F_GETFD) >= 0;
    _exit(ok ? 0 : 1);
  }
  int ws;
  ASSERT_EQ(waitpid(pid, &ws, 0), pid);
  // A normal exit with code 0 gives a status of 0.
  EXPECT_EQ(os::exitStatusOf(ws), 0);
}

}  // namespace
