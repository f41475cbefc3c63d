// The automation protocol against the headless demo (muidemo), run as a
// child with a temporary HOME: the command table, a modal box that keeps
// one connection waiting while another is served, the framing of lines,
// and the safety of the socket and the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "testsupport/ChildProcess.h"
#include "testsupport/MuiCommsClient.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestFeaturesKey.h"

namespace {

using testsupport::MuiCommsClient;

// The demo in a temporary HOME, its standard error in "log" there.
class DemoProcess {
public:
  explicit DemoProcess(bool withKey, const char* argument = nullptr) {
    std::string store = home.path() + "/.ploxa/config.d/muidemo.d";
    mkdir((home.path() + "/.ploxa").c_str(), 0700);
    mkdir((home.path() + "/.ploxa/config.d").c_str(), 0700);
    mkdir(store.c_str(), 0700);
    if (withKey) testsupport::writeFile(store + "/TestFeaturesEnableKey", testsupport::testFeaturesKey());
    std::string logPath = home.file("log");
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(log, 2);
      setenv("HOME", home.path().c_str(), 1);
      execl(MUIDEMO_PATH, MUIDEMO_PATH, argument, static_cast<char*>(nullptr));
      _exit(127);
    }
    path = "/tmp/.ploxa-" + std::to_string(geteuid()) + "/muidemo.MuiComms." +
           std::to_string(pid);
  }
  ~DemoProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Waits until the log holds text (up to 20 s).
  bool waitForLog(const std::string& text) {
    for (int i = 0; i < 400; i++) {
      if (log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Connects client once the server listens.
  bool connect(MuiCommsClient& client) {
    if (!waitForLog("Listening on ")) return false;
    return client.connect(path);
  }
  // SIGTERM, then the exit status (-1 when it did not end within 20 s).
  int terminate() {
    kill(pid, SIGTERM);
    return testsupport::waitExit(pid, 20);
  }
  std::string log() const { return testsupport::readFileIfAny(home.file("log")); }

  testsupport::TempDir home;
  pid_t pid = -1;
  std::string path;
};

#define REQUIRE_TEST_KEY() \
  if (testsupport::testFeaturesKey().empty()) GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY"

class MuiDemo : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_KEY();
    ASSERT_TRUE(demo.connect(client)) << demo.log();
  }

  DemoProcess demo{!testsupport::testFeaturesKey().empty()};
  MuiCommsClient client;
};

TEST_F(MuiDemo, AnswersTheCommandTable) {
  struct Case {
    const char* command;
    const char* answer;
  } cases[] = {
      {"version", "1\n\n"},
      {"dialogs", "0 demo\n\n"},
      {"state 99.x", "0\n\n"},
      {"state nosuch", "0\n\n"},
      {"state 0.main.nosuch", "0\n\n"},
      {"", "0\n\n"},
      {"frobnicate demo", "0\n\n"},
      {"inspect", "0\n\n"},
      {"select demo.main.list abc", "0\n\n"},
      {"select demo.main.list", "0\n\n"},
      {"listitems demo.main.list",
       "0:\"a\"|\"b\"\n1:\"c\"|\"\"\n2:\"two\\nlines\"|\"back\\\\slash\"\n\n"},
      {"listitems demo.main.progress", "49%\n"},
      {"listitems demo.buttons", "\n\n"},
      {"lists demo.main.name", "\n"},
      {"lists demo.main.pager", "main.pager.first (layout)\nmain.pager.second (layout)\n\n"},
      {"show demo 1", "0\n\n"},
      {"show demo.main 0", "0\n\n"},
      {"focus demo.main.name 1", "0\n\n"},
      {"focus demo x", "0\n\n"},
      {"focus demo 1", "1\n\n"},
      {"settext demo.main.name", "0\n\n"},
      {"dblclick demo.buttons.layout.ok", "0\n\n"},
      {"rightclick demo.main.list", "0\n\n"},
      {"close demo.main", "0\n\n"},
      {"checklayout demo", "\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer, client.ask(c.command)) << "command: " << c.command;
  }
}

TEST_F(MuiDemo, ClicksTypesAndSelects) {
  EXPECT_EQ("1\n\n", client.ask("click demo.buttons.layout.ok"));
  EXPECT_TRUE(demo.waitForLog("Notification buttons.layout.ok code 1")) << demo.log();
  EXPECT_EQ("1\n\n", client.ask("click 0.main.enableok 0"));
  EXPECT_EQ("0\n\n", client.ask("click demo.buttons.layout.ok"));
  EXPECT_EQ("0\n\n", client.ask("click demo.main.enableok x"));

  EXPECT_EQ("1\n\n", client.ask("settext demo.main.name two words"));
  std::string state = client.ask("state demo.main.name");
  EXPECT_NE(std::string::npos, state.find("\nvalue two words\n\n")) << state;
  EXPECT_EQ("1\n\n", client.ask("settext demo.main.name "));
  state = client.ask("state demo.main.name");
  EXPECT_NE(std::string::npos, state.find("\nvalue \n\n")) << state;

  EXPECT_EQ("1\n\n", client.ask("select demo.main.list 1"));
  state = client.ask("state demo.main.list");
  EXPECT_NE(std::string::npos, state.find("element List\nvalue 1\n\n")) << state;
  // The splitter-free demo's states all end in one empty line; the client
  // read each whole, so the next answer is in step.
  EXPECT_EQ("1\n\n", client.ask("version"));
}

TEST_F(MuiDemo, ReadsAndInvokesMenuItems) {
  struct Case {
    const char* command;
    const char* answer;
  } cases[] = {
      {"popupmenu", "actions\n\n"},
      {"popupmenu actions listitems", "&Copy\n&Paste\nMore\nDeep\n\n"},
      {"menu actions state 1", "0 0\n\n"},
      {"menu actions state DEEP", "1 0\n\n"},
      {"popupmenu actions state", "1 0\n\n"},
      {"popupmenu actions state 9", "0\n\n"},
      {"popupmenu actions invoke paste", "0\n\n"},
      {"popupmenu actions invoke nosuch", "0\n\n"},
      {"popupmenu actions", "0\n\n"},
      {"popupmenu nosuch listitems", "0\n\n"},
      {"popupmenu actions copy", "1\n\n"},
      {"popupmenu actions invoke 3", "1\n\n"},
      {"menubar listitems", "&File\n&Quit\n\n"},
      {"menubar", "0\n\n"},
      {"menubar qUIt", "1\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer, client.ask(c.command)) << "command: " << c.command;
  }
  EXPECT_TRUE(demo.waitForLog("Menu action &Copy")) << demo.log();
  EXPECT_TRUE(demo.waitForLog("Menu action Deep")) << demo.log();
  EXPECT_TRUE(demo.waitForLog("Menu action &Quit")) << demo.log();
  EXPECT_EQ(std::string::npos, demo.log().find("Menu action &Paste"));
}

TEST_F(MuiDemo, TheLogHoldsTheLengthOfATypedTextNeverTheText) {
  EXPECT_EQ("1\n\n", client.ask("settext demo.main.name s3cret pass"));
  EXPECT_EQ("0\n\n", client.ask("pressenter demo.main.name an0ther"));
  EXPECT_TRUE(demo.waitForLog("Got command settext demo.main.name [11 bytes]")) << demo.log();
  EXPECT_TRUE(demo.waitForLog("Got command pressenter demo.main.name [7 bytes]")) << demo.log();
  EXPECT_EQ(0, demo.terminate());
  std::string log = demo.log();
  EXPECT_EQ(std::string::npos, log.find("an0ther")) << log;
  // The dump shows the edit's value; the protocol log never does.
  size_t dump = log.find("#0");
  ASSERT_NE(std::string::npos, dump) << log;
  EXPECT_EQ(std::string::npos, log.substr(0, dump).find("s3cret")) << log;
}

TEST_F(MuiDemo, AModalBoxKeepsItsConnectionWaitingWhileOthersAreServed) {
  ASSERT_TRUE(client.send("click demo.main.box\nversion\n"));
  EXPECT_TRUE(client.silentFor(300));
  MuiCommsClient other;
  ASSERT_TRUE(other.connect(demo.path));
  EXPECT_EQ("0 demo\n1 messagebox\n\n", other.ask("dialogs"));
  EXPECT_EQ("1\n\n", other.ask("click messagebox.main.buttons.ok"));
  EXPECT_EQ("1\n\n", client.readAnswer("click demo.main.box"));
  EXPECT_EQ("1\n\n", client.readAnswer("version"));
  EXPECT_TRUE(demo.waitForLog("Message box answered 1")) << demo.log();
  EXPECT_EQ("0 demo\n\n", other.ask("dialogs"));
}

TEST_F(MuiDemo, AClientLeavingDuringItsModalCommandIsDroppedAfterIt) {
  ASSERT_TRUE(client.send("click demo.main.box\n"));
  MuiCommsClient other;
  ASSERT_TRUE(other.connect(demo.path));
  EXPECT_EQ("0 demo\n1 messagebox\n\n", other.ask("dialogs"));
  client.close();
  EXPECT_EQ("1\n\n", other.ask("click messagebox.main.buttons.ok"));
  EXPECT_TRUE(demo.waitForLog("Message box answered 1")) << demo.log();
  EXPECT_EQ("0 demo\n\n", other.ask("dialogs"));
  EXPECT_EQ(0, demo.terminate()) << demo.log();
}

TEST_F(MuiDemo, LinesAreFramedWhateverTheWrites) {
  // Two commands in one write, answered in order.
  ASSERT_TRUE(client.send("version\ndialogs\n"));
  EXPECT_EQ("1\n\n", client.readAnswer("version"));
  EXPECT_EQ("0 demo\n\n", client.readAnswer("dialogs"));
  // One line in three pieces, answered once; a CR before the LF is dropped.
  ASSERT_TRUE(client.send("di"));
  EXPECT_TRUE(client.silentFor(100));
  ASSERT_TRUE(client.send("alo"));
  EXPECT_TRUE(client.silentFor(100));
  ASSERT_TRUE(client.send("gs\r\n"));
  EXPECT_EQ("0 demo\n\n", client.readAnswer("dialogs"));
  EXPECT_TRUE(client.silentFor(100));

  // A line over 1024 bytes is answered "0" and its connection closed,
  // while another goes on.
  MuiCommsClient other;
  ASSERT_TRUE(other.connect(demo.path));
  ASSERT_TRUE(client.send(std::string(2000, 'x') + "\nversion\n"));
  std::string received;
  EXPECT_TRUE(client.waitClosed(20000, &received));
  EXPECT_EQ("0\n\n", received);
  EXPECT_EQ("1\n\n", other.ask("version"));
  // 1024 bytes are still a line.
  EXPECT_EQ("0\n\n", other.ask("state " + std::string(1018, 'y')));
  EXPECT_EQ("1\n\n", other.ask("version"));
}

TEST_F(MuiDemo, TheSocketIsPrivateAndTheEndLogsTheDump) {
  struct stat st;
  ASSERT_EQ(0, lstat(demo.path.c_str(), &st));
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(0600u, st.st_mode & 0777u);
  EXPECT_EQ(geteuid(), st.st_uid);
  EXPECT_EQ("1\n\n", client.ask("select demo.main.list 2"));
  EXPECT_EQ(0, demo.terminate());
  std::string log = demo.log();
  EXPECT_NE(std::string::npos, log.find("Got signal SIGTERM")) << log;
  EXPECT_NE(std::string::npos, log.find("list main.list pos ")) << log;
  EXPECT_NE(std::string::npos, log.find("progressBar main.progress pos ")) << log;
  EXPECT_NE(lstat(demo.path.c_str(), &st), 0) << "the socket file goes with the server";
}

TEST(MuiDemoWithoutKey, OpensNoSocket) {
  DemoProcess demo(false);
  ASSERT_TRUE(demo.waitForLog("Enabled 0")) << demo.log();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  struct stat st;
  EXPECT_NE(0, lstat(demo.path.c_str(), &st));
  EXPECT_EQ(std::string::npos, demo.log().find("Listening on"));
  EXPECT_EQ(0, demo.terminate());
}

TEST(MuiDemoSmall, ChecklayoutListsOverflowingLines) {
  REQUIRE_TEST_KEY();
  DemoProcess demo(true, "small");
  MuiCommsClient client;
  ASSERT_TRUE(demo.connect(client)) << demo.log();
  std::string answer = client.ask("checklayout demo");
  EXPECT_NE(std::string::npos, answer.find("\nmain.list: Overflowing V layout by ")) << answer;
  EXPECT_EQ("\n\n", answer.substr(answer.size() - 2)) << answer;
  EXPECT_EQ(0, demo.terminate());
}

}  // namespace
