// The executable as the wizard and as the "-uri" hand-off, run as children
// with a temporary HOME and the test key: one wizard per user through
// "SetupComms", the raise of a second start, the URI reaching the running
// wizard (redacted in its log), and the clients the channel must survive.
// Each test runs in an X display of its own (testsupport/xvfb_run.sh): the
// choice of the back-end, the wizard on GNUstep, error boxes and signals on
// both back-ends, and the modes that must never connect to X. The
// channel's path is per user, so these tests hold one ctest lock.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/hosted/testdata/CloudConfigGen.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FakeXDisplay.h"
#include "testsupport/MuiCommsClient.h"
#include "testsupport/PrivateRoot.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestFeaturesKey.h"
#include "testsupport/TestPki.h"
#include "testsupport/XWindows.h"

namespace {

using testsupport::MuiCommsClient;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Run as root, the executable runs as the test user "nobody" (as root it
// would use root's home and "/Library/Logs"); the test's own ends of the
// channel then take that user's identity while they connect or listen.
uid_t testUid() {
  return getuid() == 0 ? 65534 : getuid();
}
gid_t testGid() {
  return getuid() == 0 ? 65534 : getgid();
}

class AsTestUser {
public:
  AsTestUser() {
    if (getuid() == 0 && seteuid(testUid()) != 0) ADD_FAILURE() << "seteuid";
  }
  ~AsTestUser() {
    if (getuid() == 0 && seteuid(0) != 0) abort();
  }
};

// The test's folders go to "/tmp": the run's own temporary folder
// (testsupport/xvfb_run.sh) is closed to the test user.
const bool tmpInSlashTmp = setenv("TMPDIR", "/tmp", 1) == 0;

std::string userDir() {
  return "/tmp/.ploxa-" + std::to_string(testUid());
}
std::string channelPath() {
  return userDir() + "/ploxaconnectsetup.SetupComms";
}

// The executable with its resources beside it: the trusted certificates,
// the hosted configuration and (with testKey) the test key.
struct Install {
  explicit Install(bool testKey = true) {
    std::string bin = dir.file("bin");
    // The test user runs and reads all of it, whatever the caller's umask.
    for (const std::string& folder : {bin, bin + "/ploxa"}) {
      mkdir(folder.c_str(), 0755);
      chmod(folder.c_str(), 0755);
    }
    exe = bin + "/ploxaconnectsetup";
    if (link(TQ_EXECUTABLE, exe.c_str()) != 0) writeFile(exe, readFile(TQ_EXECUTABLE));
    chmod(exe.c_str(), 0755);
    writeFile(bin + "/cacerts.pem", readFile(testsupport::testPkiFile("root.crt")), 0644);
    hosted::test::CloudConfigContents contents;
    contents.certificates = {readFile(testsupport::testPkiFile("root.crt"))};
    plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
    writeFile(bin + "/ploxa/CloudConfig.pkg",
              std::string(reinterpret_cast<const char*>(pkg.data()), size_t(pkg.length())), 0644);
    chmod(dir.path().c_str(), 0755);
    if (!testKey) return;
    writeFile(bin + "/ploxa/TestFeaturesEnableKey", testsupport::testFeaturesKey(), 0644);
  }
  TempDir dir;
  std::string exe;
};

// Made once per test program and removed as it ends.
Install& install() {
  static Install inst;
  return inst;
}
// The same without the test key: no automation.
Install& keylessInstall() {
  static Install inst(false);
  return inst;
}

// One run of the executable in its own HOME: standard error goes to
// "stderr" there, standard input comes from input. It runs without DISPLAY
// and TQ_UI (headless) unless env gives them: each entry "NAME=value" sets
// a variable, a bare "NAME" removes it. Its temporary folder (TMPDIR and
// TEMP: GNUstep's daemons find each other there) is its HOME, which the
// test user owns.
class Exe {
public:
  // With a wrapper (a private root's command), the executable runs through
  // it as the calling user.
  Exe(const std::vector<std::string>& args, const std::string& input = "",
      const testsupport::PrivateRoot* wrapper = nullptr,
      const std::vector<std::string>& env = {}, const Install& from = install()) {
    std::string errPath = home.file("stderr");
    std::string outPath = home.file("stdout");
    if (chown(home.path().c_str(), testUid(), testGid()) != 0) ADD_FAILURE() << "chown";
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    std::vector<std::string> argv = {from.exe};
    argv.insert(argv.end(), args.begin(), args.end());
    if (wrapper) argv = wrapper->command(argv);
    bool switchUser = getuid() == 0 && !wrapper;
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      dup2(in[0], 0);
      dup2(out, 1);
      dup2(err, 2);
      setenv("HOME", home.path().c_str(), 1);
      setenv("TMPDIR", home.path().c_str(), 1);
      setenv("TEMP", home.path().c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("TQ_UI");
      for (const std::string& e : env) {
        size_t equals = e.find('=');
        if (equals == std::string::npos)
          unsetenv(e.c_str());
        else
          setenv(e.substr(0, equals).c_str(), e.c_str() + equals + 1, 1);
      }
      if (switchUser && (setgroups(0, nullptr) != 0 || setgid(testGid()) != 0 ||
                            setuid(testUid()) != 0))
        _exit(126);
      std::vector<char*> cargv;
      for (std::string& a : argv) cargv.push_back(&a[0]);
      cargv.push_back(nullptr);
      execv(cargv[0], cargv.data());
      _exit(127);
    }
    close(in[0]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    }
    close(in[1]);
  }
  ~Exe() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // The exit status, or -1 when the process did not end within seconds.
  int wait(int seconds = 30) { return testsupport::waitExit(pid, seconds); }
  int terminate() {
    kill(pid, SIGTERM);
    return wait();
  }

  std::string logPath() const { return home.file("Library/Logs/ploxa/ploxaconnectsetup.log"); }
  std::string log() const { return testsupport::readFileIfAny(logPath()); }
  std::string err() const { return testsupport::readFileIfAny(home.file("stderr")); }
  std::string out() const { return testsupport::readFileIfAny(home.file("stdout")); }
  // Whether the process has ended (it is not reaped).
  bool ended() const {
    siginfo_t info = {};
    return pid > 0 && waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  }
  // Waits until the log holds text (up to 30 s).
  bool waitForLog(const std::string& text) const {
    return waitForText([this] { return log(); }, text);
  }
  // Waits until standard error holds text (up to 30 s).
  bool waitForErr(const std::string& text) const {
    return waitForText([this] { return err(); }, text);
  }

  TempDir home;
  pid_t pid = -1;

private:
  template <class Read>
  bool waitForText(Read read, const std::string& text) const {
    for (int i = 0; i < 600; i++) {
      if (contains(read(), text)) return true;
      if (ended()) return contains(read(), text);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

// A plain listener on the channel's path that answers each connection with
// the given bytes (none: silent) and counts the connections.
class FakeWizard {
public:
  explicit FakeWizard(const std::string& answer) : answer_(answer) {
    AsTestUser user;
    mkdir(userDir().c_str(), 0700);
    unlink(channelPath().c_str());
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, channelPath().c_str(), sizeof address.sun_path - 1);
    if (bind(fd_, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 4) != 0)
      ADD_FAILURE() << "cannot listen on " << channelPath();
    thread_ = std::thread([this] {
      for (;;) {
        int conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) return;
        if (stopping_) {
          close(conn);
          return;
        }
        connections_++;
        if (!answer_.empty() && write(conn, answer_.data(), answer_.size()) < 0) {
        }
        held_.push_back(conn);
      }
    });
  }
  ~FakeWizard() {
    AsTestUser user;
    stopping_ = true;
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
    for (int conn : held_) close(conn);
    unlink(channelPath().c_str());
  }
  int connections() const { return connections_; }

private:
  std::string answer_;
  int fd_ = -1;
  std::thread thread_;
  std::vector<int> held_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
};

// Connects to the channel as a raw client, as the test user unless asRoot;
// the descriptor, or -1.
int rawConnect(bool asRoot = false) {
  std::unique_ptr<AsTestUser> user(asRoot ? nullptr : new AsTestUser);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  strncpy(address.sun_path, channelPath().c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

#define REQUIRE_TEST_KEY() \
  if (testsupport::testFeaturesKey().empty()) GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY"

// The X display the test program runs in (testsupport/xvfb_run.sh).
std::string realDisplay() {
  const char* display = getenv("DISPLAY");
  return display ? display : "";
}

#define REQUIRE_DISPLAY() \
  if (realDisplay().empty()) GTEST_SKIP() << "runs without an X display"

class Wizard : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_KEY();
    wizard.reset(new Exe(args, "", nullptr, env));
    ASSERT_TRUE(wizard->waitForLog("Listening on " + channelPath()))
        << wizard->err() << wizard->log();
    AsTestUser user;
    ASSERT_TRUE(automation.connect(userDir() + "/ploxaconnectsetup.MuiComms." +
                                   std::to_string(wizard->pid)))
        << wizard->log();
  }
  void TearDown() override {
    if (wizard && wizard->pid > 0) {
      EXPECT_EQ(0, wizard->terminate()) << wizard->log();
      EXPECT_TRUE(contains(wizard->log(), "Got signal SIGTERM")) << wizard->log();
    }
  }
  std::string dialogState() { return automation.ask("state SetupDlg"); }

  // The wizard's arguments and environment (Exe).
  std::vector<std::string> args, env;
  std::unique_ptr<Exe> wizard;
  MuiCommsClient automation;
};

TEST_F(Wizard, SecondStartRaisesTheFirstAndEnds) {
  EXPECT_TRUE(contains(automation.ask("dialogs"), "SetupDlg")) << automation.ask("dialogs");
  EXPECT_FALSE(contains(dialogState(), "raised")) << dialogState();
  Exe second({});
  EXPECT_EQ(0, second.wait()) << second.err();
  EXPECT_TRUE(contains(dialogState(), "\nraised 1\n")) << dialogState();
  EXPECT_NE(0, access(second.logPath().c_str(), F_OK));
  // The user's configuration folders are private.
  for (const char* dir : {"/.ploxa", "/.ploxa/config.d"}) {
    struct stat st;
    ASSERT_EQ(0, stat((wizard->home.path() + dir).c_str(), &st)) << dir;
    EXPECT_EQ(0700u, st.st_mode & 07777) << dir;
  }
}

TEST_F(Wizard, UriReachesTheWizardRedacted) {
  const std::string ticket = "s3cr3t-t1ck3t";
  const std::string uri = "com.ploxa.ploxaconnectsetup://signin?ticket=" + ticket + "&state=42";
  Exe byArgument({"-uri", uri});
  EXPECT_EQ(0, byArgument.wait()) << byArgument.err();
  Exe byInput({"-uri", "-"}, uri + "\n");
  EXPECT_EQ(0, byInput.wait()) << byInput.err();
  std::string rejected =
      "Error handling URI 'com.ploxa.ploxaconnectsetup://signin?ticket=<redacted>&state=<redacted>': "
      "URI received when not showing SigningInPage";
  ASSERT_TRUE(wizard->waitForLog(rejected)) << wizard->log();
  std::string log = wizard->log();
  EXPECT_NE(log.find(rejected), log.rfind(rejected)) << "both URIs arrive";
  // The whole ticket, with its "-": the log also holds the temporary
  // home's name, whose six random letters and digits could spell "s3cr3t".
  EXPECT_FALSE(contains(log, ticket)) << log;
  EXPECT_TRUE(contains(dialogState(), "\nraised 2\n")) << dialogState();
}

TEST_F(Wizard, SurvivesClientsThatLeaveOrAreReplaced) {
  // Leaves before reading the handshake.
  int early = rawConnect();
  ASSERT_GE(early, 0);
  close(early);
  // A first client is replaced by a second: the first one's connection ends.
  int first = rawConnect();
  ASSERT_GE(first, 0);
  char handshake[4];
  ASSERT_EQ(4, read(first, handshake, 4));
  EXPECT_EQ(std::string("\x5e\x7c\xbc\x03", 4), std::string(handshake, 4));
  int second = rawConnect();
  ASSERT_GE(second, 0);
  ASSERT_EQ(4, read(second, handshake, 4));
  struct timeval limit = {20, 0};
  setsockopt(first, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  EXPECT_EQ(0, read(first, handshake, 1)) << "the first connection is closed";
  close(first);
  close(second);
  // Root is not the wizard's user: refused without the handshake.
  if (getuid() == 0) {
    int root = rawConnect(true);
    ASSERT_GE(root, 0);
    setsockopt(root, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    EXPECT_EQ(0, read(root, handshake, 4));
    close(root);
  }
  // Still serving.
  Exe again({});
  EXPECT_EQ(0, again.wait()) << again.err();
  EXPECT_TRUE(contains(dialogState(), "\nraised 1\n")) << dialogState();
}

TEST(UriHandoff, OtherSchemeIsRefusedWithoutConnecting) {
  FakeWizard fake(std::string("\x5e\x7c\xbc\x03", 4));
  Exe run({"-uri", "other://x"});
  EXPECT_EQ(1, run.wait());
  EXPECT_TRUE(contains(run.err(), "Unsupported URI scheme other")) << run.err();
  Exe missing({"-uri"});
  EXPECT_EQ(1, missing.wait());
  EXPECT_EQ(0, fake.connections());
}

TEST(UriHandoff, WrongHandshakeFails) {
  FakeWizard fake(std::string("\x5e\x7c\xbc\x04", 4));
  Exe run({"-uri", "com.ploxa.ploxaconnectsetup://x?ticket=1"});
  EXPECT_EQ(1, run.wait());
  EXPECT_TRUE(contains(run.err(), "SetupComms version mismatch 5e7cbc04 instead of 5e7cbc03"))
      << run.err();
  EXPECT_EQ(1, fake.connections());
}

TEST(UriHandoff, SilentListenerTimesOut) {
  FakeWizard fake("");
  auto start = std::chrono::steady_clock::now();
  Exe run({"-uri", "com.ploxa.ploxaconnectsetup://x"});
  EXPECT_EQ(1, run.wait(60));
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 9.5);
  EXPECT_TRUE(contains(run.err(), "Error contacting")) << run.err();
}

TEST(Entry, HelpAndBadArgumentsEndWithOne) {
  Exe help({"-help"});
  EXPECT_EQ(1, help.wait());
  EXPECT_TRUE(contains(help.out(), " 2.2.1 (r51360) ")) << help.out();
  EXPECT_TRUE(contains(help.out(), "\nhttps://www.ploxa.example/docs/2/foss.html\n")) << help.out();
  Exe bad({"-Log=*:stderr:0", "-NoSuchSetting=1"});
  EXPECT_EQ(1, bad.wait());
  EXPECT_TRUE(contains(bad.err(), "[BadCmdLineArg] ")) << bad.err();
}

// As root (in a private mount namespace with fresh "/tmp", "/Library" and
// root's home), a given HOME is replaced by root's home and the log goes to
// "/Library/Logs".
TEST(Entry, RootUsesItsOwnHomeAndTheSystemLogs) {
  REQUIRE_TEST_KEY();
  if (!testsupport::PrivateRoot::unavailable().empty())
    GTEST_SKIP() << testsupport::PrivateRoot::unavailable();
  TempDir logs, rootConfig;
  testsupport::PrivateRoot root;
  root.bind("/Library/Logs", logs.path());
  root.bind("/root/.ploxa", rootConfig.path());
  root.bind(install().dir.path(), install().dir.path());
  Exe wizard({}, "", &root);
  std::string log;
  for (int i = 0; i < 600 && !contains(log, "Listening on /tmp/.ploxa-0/"); i++) {
    if (wizard.ended()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = testsupport::readFileIfAny(logs.file("ploxaconnectsetup.log"));
  }
  EXPECT_TRUE(contains(log, "Listening on /tmp/.ploxa-0/ploxaconnectsetup.SetupComms"))
      << log << wizard.err();
  EXPECT_EQ(0, access(rootConfig.file("config.d").c_str(), F_OK));
  EXPECT_NE(0, access((wizard.home.path() + "/.ploxa").c_str(), F_OK));
  EXPECT_NE(0, access(wizard.logPath().c_str(), F_OK));
  EXPECT_EQ(0, wizard.terminate());
}

// The back-end comes from TQ_UI and DISPLAY; the wizard logs its choice into
// its log file. A display that does not open (none there, or one that
// closes every connection) leaves the wizard headless.
TEST(Backend, ChosenFromTheEnvironmentAndLogged) {
  REQUIRE_TEST_KEY();
  REQUIRE_DISPLAY();
  testsupport::FakeXDisplay fake;
  ASSERT_NE("", fake.display());
  struct Case {
    std::vector<std::string> env;
    std::string line;
  } cases[] = {
      {{}, "headless (DISPLAY is not set)"},
      {{"DISPLAY=" + realDisplay(), "TQ_UI=headless"}, "headless (TQ_UI asks for it)"},
      {{"DISPLAY=:987"}, "headless (display :987 does not open)"},
      {{"DISPLAY=" + fake.display()}, "headless (display " + fake.display() + " does not open)"},
      {{"DISPLAY=" + realDisplay()}, "gnustep (display " + realDisplay() + " opens)"},
  };
  for (const Case& c : cases) {
    Exe wizard({}, "", nullptr, c.env);
    EXPECT_TRUE(wizard.waitForLog("Listening on " + channelPath()))
        << c.line << "\n" << wizard.err() << wizard.log();
    EXPECT_TRUE(contains(wizard.log(), "UiBackend: User interface: " + c.line + "\n"))
        << wizard.log();
    EXPECT_EQ(0, wizard.terminate()) << c.line;
  }
  EXPECT_GE(fake.connections(), 1);
}

// Headless without TQ_UI asking for it and without the automation server
// (no test key), nothing would show and nothing could drive the wizard: it
// says why, in the user's language, and that it needs a display a person
// sees, and ends with 1. It suggests nothing that would start it unseen.
// Asked for, it runs.
TEST(Backend, UnseenAndUndrivenHeadlessEndsWithOne) {
  const std::string english =
      "\nThe program needs a display that a person can see: start it in a desktop session, where "
      "DISPLAY names that session's display.\n";
  struct Case {
    std::vector<std::string> env;
    std::string text;
  } cases[] = {
      {{}, "No window can show because DISPLAY is not set, so the program ends." + english},
      {{"DISPLAY=:987"},
       "No window can show because the display :987 does not open, so the program ends." + english},
      {{"LANGUAGE=de", "LANG=de_DE.UTF-8"},
       "Es kann kein Fenster erscheinen, weil DISPLAY nicht gesetzt ist; das Programm wird beendet.\n"
       "Das Programm braucht eine Anzeige, die eine Person sehen kann: Starten Sie es in einer "
       "Desktop-Sitzung, in der DISPLAY die Anzeige dieser Sitzung nennt.\n"},
      {{"LANGUAGE=fr", "LANG=fr_FR.UTF-8", "DISPLAY=:987"},
       "Aucune fenêtre ne peut s'afficher, car l'écran :987 ne s'ouvre pas ; le programme se termine.\n"},
  };
  for (const Case& c : cases) {
    Exe run({}, "", nullptr, c.env, keylessInstall());
    EXPECT_EQ(1, run.wait()) << c.text << "\n" << run.err();
    EXPECT_TRUE(contains(run.err(), c.text)) << run.err();
    EXPECT_FALSE(contains(run.err(), "xvfb")) << run.err();
  }
  Exe asked({}, "", nullptr, {"TQ_UI=headless"}, keylessInstall());
  EXPECT_TRUE(asked.waitForLog("Listening on " + channelPath())) << asked.err() << asked.log();
  EXPECT_EQ(0, asked.terminate()) << asked.err();
}

TEST(Backend, ImpossibleChoiceEndsWithOne) {
  struct Case {
    std::vector<std::string> env;
    std::string error;
  } cases[] = {
      {{"TQ_UI=cocoa", "DISPLAY=" + realDisplay()}, "TQ_UI must be \"headless\" or \"gnustep\""},
      {{"TQ_UI=gnustep"}, "TQ_UI asks for gnustep, but DISPLAY is not set"},
  };
  for (const Case& c : cases) {
    Exe run({}, "", nullptr, c.env);
    EXPECT_EQ(1, run.wait()) << c.error;
    EXPECT_TRUE(contains(run.err(), c.error)) << run.err();
  }
}

// The modes that show no window never connect to X, even with DISPLAY set:
// their errors go to standard error. The hand-off touches the display only
// to show a failure.
TEST(Entry, ModesWithoutAWindowNeverConnectToX) {
  testsupport::FakeXDisplay fake;
  ASSERT_NE("", fake.display());
  std::vector<std::string> env = {"DISPLAY=" + fake.display()};
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"-help"}, " 2.2.1 (r51360) ", ""},
      {{"--help"}, " 2.2.1 (r51360) ", ""},
      {{"-NoSuchSetting=1"}, "", "NoSuchSetting"},
  };
  for (const Case& c : cases) {
    Exe run(c.args, "", nullptr, env);
    EXPECT_EQ(1, run.wait()) << c.args[0];
    EXPECT_TRUE(contains(run.out(), c.out)) << run.out();
    EXPECT_TRUE(contains(run.err(), c.err)) << run.err();
  }
  {
    FakeWizard wizard(std::string("\x5e\x7c\xbc\x03", 4));
    Exe handedOver({"-uri", "com.ploxa.ploxaconnectsetup://x"}, "", nullptr, env);
    EXPECT_EQ(0, handedOver.wait()) << handedOver.err();
  }
  EXPECT_EQ(0, fake.connections());
  // A failure with a display that does not open: the headless box.
  Exe failed({"-uri", "other://x"}, "", nullptr, env);
  EXPECT_EQ(1, failed.wait());
  EXPECT_TRUE(contains(failed.err(), "Unsupported URI scheme other")) << failed.err();
}

// Waits for the error box that run shows on GNUstep (a window of the
// process on the screen, holding the input focus) and for details on its
// standard error (GNUstep's box writes its text there too), each within a
// generous bound: a slow start of GNUstep takes seconds.
::testing::AssertionResult errorBoxShows(const Exe& run, const std::string& details) {
  auto ended = [&] { return run.ended(); };
  testsupport::XWindowWait box = testsupport::waitForWindowOf(run.pid, ended);
  if (!box.found)
    return ::testing::AssertionFailure() << "no error box: " << box.why << "; standard error:\n"
                                         << run.err();
  if (!testsupport::waitForFocusOn(box.window, ended))
    return ::testing::AssertionFailure() << "the error box \"" << box.window.title
                                         << "\" never took the input focus";
  if (!run.waitForErr(details))
    return ::testing::AssertionFailure() << "no \"" << details << "\" on standard error:\n"
                                         << run.err();
  return ::testing::AssertionSuccess();
}

// A hand-off that cannot reach a wizard shows "Error contacting ..." in an
// error box on GNUstep when a display opens (the browser starts it: there is
// no terminal), until OK ends it with 1.
TEST(UriHandoff, FailureShowsTheErrorBoxOnGnustep) {
  REQUIRE_DISPLAY();
  struct Case {
    const char* handshake;  // of a fake wizard; null: none listens
    const char* uri;
    const char* details;
  } cases[] = {
      {nullptr, "com.ploxa.ploxaconnectsetup://x", "Error contacting"},
      {"\x5e\x7c\xbc\x04", "com.ploxa.ploxaconnectsetup://x", "SetupComms version mismatch"},
      {"\x5e\x7c\xbc\x03", "other://x", "Unsupported URI scheme other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.details);
    std::unique_ptr<FakeWizard> fake(c.handshake ? new FakeWizard(std::string(c.handshake, 4))
                                                 : nullptr);
    Exe run({"-uri", c.uri}, "", nullptr, {"DISPLAY=" + realDisplay()});
    ASSERT_TRUE(errorBoxShows(run, c.details));
    // OK.
    testsupport::runCommand("xdotool key Return");
    EXPECT_EQ(1, run.wait()) << run.err();
    EXPECT_FALSE(contains(run.err(), "ssertion")) << run.err();
  }
}

// The wizard on GNUstep, in the test program's display.
class WizardOnGnustep : public Wizard {
protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    env = {"DISPLAY=" + realDisplay()};
    Wizard::SetUp();
  }
  // The X window that has the input focus ("" for none).
  static std::string focusedWindow() {
    return testsupport::runCommand("xdotool getwindowfocus 2>/dev/null");
  }
  // The wizard's X window (by the dialog's title), "" until it is mapped.
  static std::string dialogWindow() {
    return testsupport::runCommand(
        "xdotool search --onlyvisible --name '^Tessaly Connect Setup$' 2>/dev/null");
  }
  template <class Done>
  static bool waitUntil(Done done, int seconds = 30) {
    for (int i = 0; i < seconds * 20; i++) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
};

TEST_F(WizardOnGnustep, SecondStartMakesTheWindowKeyAndEnds) {
  EXPECT_TRUE(contains(automation.ask("dialogs"), "SetupDlg")) << automation.ask("dialogs");
  std::string window;
  ASSERT_TRUE(waitUntil([&] { return !(window = dialogWindow()).empty(); })) << wizard->log();
  ASSERT_TRUE(waitUntil([&] { return focusedWindow() == window; })) << focusedWindow();
  // Hidden, the window is no longer key; the second start brings it back.
  ASSERT_EQ("1\n\n", automation.ask("show SetupDlg 0"));
  ASSERT_TRUE(waitUntil([&] { return focusedWindow() != window; })) << focusedWindow();
  Exe second({}, "", nullptr, env);
  EXPECT_EQ(0, second.wait()) << second.err();
  EXPECT_NE(0, access(second.logPath().c_str(), F_OK));
  EXPECT_TRUE(waitUntil([&] { return focusedWindow() == window; }))
      << focusedWindow() << " is not " << window;
}

// A failure on the way to the wizard's loop (here: something else holds the
// channel's path) is logged and shown in the error box. On GNUstep that box
// takes the display's input although the application never ran: OK ends
// the process with 1; SIGTERM closes the box and ends it with 0, without an
// assertion.
TEST(Entry, ErrorBoxOnGnustepEndsByOkOrSignal) {
  REQUIRE_TEST_KEY();
  REQUIRE_DISPLAY();
  struct InTheWay {
    InTheWay() {
      AsTestUser user;
      mkdir(userDir().c_str(), 0700);
      unlink(channelPath().c_str());
      made = mkdir(channelPath().c_str(), 0700) == 0;
    }
    ~InTheWay() {
      AsTestUser user;
      rmdir(channelPath().c_str());
    }
    bool made = false;
  } inTheWay;
  ASSERT_TRUE(inTheWay.made);
  for (bool bySignal : {false, true}) {
    Exe wizard({}, "", nullptr, {"DISPLAY=" + realDisplay()});
    ASSERT_TRUE(wizard.waitForLog("SetupApp: [System-98] bind: ")) << wizard.log();
    ASSERT_TRUE(errorBoxShows(wizard, "bind: "));
    if (bySignal) {
      EXPECT_EQ(0, wizard.terminate()) << wizard.err();
      EXPECT_TRUE(contains(wizard.log(), "SetupApp: Got signal SIGTERM")) << wizard.log();
    } else {
      testsupport::runCommand("xdotool key Return");
      EXPECT_EQ(1, wizard.wait()) << wizard.err();
    }
    EXPECT_FALSE(contains(wizard.err(), "ssertion")) << wizard.err();
  }
}

// An HTTPS file server (the test CA's localhost certificate) on a free
// loopback port, serving files/ of its folder; killed when it goes.
class HttpsServer {
public:
  HttpsServer() {
    mkdir(dir.file("files").c_str(), 0755);
    std::string portFile = dir.file("port");
    std::vector<std::string> argv = {"python3", testsupport::sourceFile("testsupport/https_server.py"),
                                     "--dir", dir.file("files"), "--cert",
                                     testsupport::testPkiFile("leaf.crt"), "--key",
                                     testsupport::testPkiFile("leaf.key"), "--chain",
                                     testsupport::testPkiFile("inter.crt"), "--port-file", portFile,
                                     "--lifetime", "170"};
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int out = open(dir.file("log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      std::vector<char*> cargv;
      for (std::string& a : argv) cargv.push_back(&a[0]);
      cargv.push_back(nullptr);
      execvp(cargv[0], cargv.data());
      _exit(127);
    }
    for (int i = 0; i < 600 && port == 0; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      port = atoi(testsupport::readFileIfAny(portFile).c_str());
    }
  }
  ~HttpsServer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string uri(const std::string& name) const {
    return "https://127.0.0.1:" + std::to_string(port) + "/files/" + name;
  }

  TempDir dir;
  pid_t pid = -1;
  int port = 0;
};

// A downloaded server package that cannot be installed opens the error box;
// SIGTERM meanwhile ends the wizard with 0 (checked by the fixture), and no
// assertion fails on the way out.
class ErrorBoxOpen : public Wizard, public testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    if (std::string(GetParam()) == "gnustep") REQUIRE_DISPLAY();
    writeFile(server.dir.file("files/server.txt"), "no package");
    ASSERT_NE(0, server.port) << readFile(server.dir.file("log"));
    args = {"-_SvrUri=" + server.uri("server.txt")};
    env = {"DISPLAY=" + realDisplay(), std::string("TQ_UI=") + GetParam()};
    Wizard::SetUp();
  }
  HttpsServer server;
};

TEST_P(ErrorBoxOpen, SigtermEndsTheWizardWithZero) {
  // The server package alone.
  ASSERT_EQ("1\n\n", automation.ask("click SetupDlg.initial.choosePkg"));
  ASSERT_EQ("1\n\n", automation.ask("click SetupDlg.choosePkg.vwr.chk 0"));
  ASSERT_EQ("1\n\n", automation.ask("click SetupDlg.choosePkg.install"));
  MuiCommsClient second;
  {
    AsTestUser user;
    ASSERT_TRUE(second.connect(userDir() + "/ploxaconnectsetup.MuiComms." +
                               std::to_string(wizard->pid)));
  }
  std::string dialogs;
  for (int i = 0; i < 600 && !contains(dialogs, " messagebox\n"); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dialogs = second.ask("dialogs");
  }
  ASSERT_TRUE(contains(dialogs, " messagebox\n")) << dialogs << wizard->log();
  EXPECT_EQ(0, wizard->terminate()) << wizard->log();
  EXPECT_TRUE(contains(wizard->log(), "Got signal SIGTERM")) << wizard->log();
  for (const std::string& text : {wizard->log(), wizard->err()}) {
    EXPECT_FALSE(contains(text, "ssertion")) << text;
    EXPECT_FALSE(contains(text, "Unhandled exception")) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ErrorBoxOpen, testing::Values("headless", "gnustep"));

}  // namespace
