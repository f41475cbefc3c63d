// The automation protocol against the demo (muidemo), run as a child with a
// temporary HOME on each back-end (TQ_UI: headless, and gnustep in the
// test program's own display): the command table, a modal box that keeps
// one connection waiting while another is served, the framing of lines,
// and the safety of the socket and the log. Both back-ends give the same
// answers, except geometry, which only has to make sense.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "testsupport/ChildProcess.h"
#include "testsupport/MuiCommsClient.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestFeaturesKey.h"

namespace {

using testsupport::MuiCommsClient;

// The demo in a temporary HOME on the back-end ui ("headless" or
// "gnustep"), its standard error in "log" there.
class DemoProcess {
public:
  DemoProcess(const char* ui, bool withKey, const char* argument = nullptr) {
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
      setenv("TQ_UI", ui, 1);
      execl(MUIDEMO_PATH, MUIDEMO_PATH, argument, static_cast<char*>(nullptr));
      _exit(127);
    }
    path = "/tmp/.ploxa-" + std::to_string(geteuid()) + "/muidemo.MuiComms." +
           std::to_string(pid);
  }
  // A demo still running is killed, and its socket file, which it cannot
  // remove then, goes with it.
  ~DemoProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    unlink(path.c_str());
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
  // The signal (SIGTERM by default), then the exit status (-1 when it did
  // not end within 20 s).
  int terminate(int signal = SIGTERM) {
    kill(pid, signal);
    return testsupport::waitExit(pid, 20);
  }
  std::string log() const { return testsupport::readFileIfAny(home.file("log")); }

  testsupport::TempDir home;
  pid_t pid = -1;
  std::string path;
};

#define REQUIRE_TEST_KEY() \
  if (testsupport::testFeaturesKey().empty()) GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY"

// The back-end, "headless" or "gnustep", is the parameter.
class OnBackend : public ::testing::TestWithParam<const char*> {
protected:
  bool onGnustep() const { return strcmp(GetParam(), "gnustep") == 0; }
};

// A running demo with the test key, and a client connected to it.
class MuiDemo : public OnBackend {
protected:
  void SetUp() override {
    REQUIRE_TEST_KEY();
    ASSERT_TRUE(demo.connect(client)) << demo.log();
    ASSERT_TRUE(demo.waitForLog(std::string("User interface: ") + GetParam())) << demo.log();
  }

  DemoProcess demo{GetParam(), !testsupport::testFeaturesKey().empty()};
  MuiCommsClient client;
};

TEST_P(MuiDemo, AnswersTheCommandTable) {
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

TEST_P(MuiDemo, ClicksTypesAndSelects) {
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

TEST_P(MuiDemo, ShowsFocusesSwitchesAndCloses) {
  struct Case {
    const char* command;
    const char* answer;
  } cases[] = {
      {"show demo 0", "1\n\n"},
      {"show demo 0", "0\n\n"},
      {"show demo 1", "1\n\n"},
      {"focus demo 0", "1\n\n"},
      {"listitems demo.main.choice", "1:one\n2:two\n\n"},
      {"select demo.main.choice 2", "1\n\n"},
      {"select demo.main.pager 1", "1\n\n"},
      {"dblclick demo.main.list 2", "0\n\n"},
      {"pressenter demo.main.name x", "0\n\n"},
      {"close demo.main", "0\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer, client.ask(c.command)) << "command: " << c.command;
  }
  std::string state = client.ask("state demo.main.choice");
  EXPECT_NE(std::string::npos, state.find("\nvalue 2\nvaluestr two\n\n")) << state;
  state = client.ask("state demo.main.pager");
  EXPECT_NE(std::string::npos, state.find("\npage 1\n\n")) << state;
  EXPECT_EQ(0u, client.ask("state demo.main.pager.first").find("shown 0\n"));
  EXPECT_EQ(0u, client.ask("state demo.main.pager.second").find("shown 1\n"));
  EXPECT_TRUE(demo.waitForLog("Notification - code 5")) << demo.log();
  EXPECT_TRUE(demo.waitForLog("Notification main.choice code 0")) << demo.log();
  EXPECT_TRUE(demo.waitForLog("Notification main.pager code 0")) << demo.log();

  EXPECT_EQ("1\n\n", client.ask("close demo"));
  EXPECT_TRUE(demo.waitForLog("Notification - code 3")) << demo.log();
  EXPECT_EQ(0u, client.ask("state demo").find("shown 0\n"));
  EXPECT_EQ("0 demo\n\n", client.ask("dialogs"));
}

// The answer without its "pos" and "size" lines.
std::string withoutGeometry(const std::string& state) {
  std::string out;
  size_t start = 0;
  while (start < state.size()) {
    size_t end = state.find('\n', start);
    end = end == std::string::npos ? state.size() : end + 1;
    std::string line = state.substr(start, end - start);
    if (line.compare(0, 4, "pos ") != 0 && line.compare(0, 5, "size ") != 0) out += line;
    start = end;
  }
  return out;
}

// The "x,y" pair after "<key> " in a state.
bool pairOf(const std::string& state, const std::string& key, int& a, int& b) {
  size_t at = state.find("\n" + key + " ");
  return at != std::string::npos &&
         sscanf(state.c_str() + at + key.size() + 2, "%d,%d", &a, &b) == 2;
}

TEST_P(MuiDemo, StatesDifferOnlyInGeometry) {
  // Every named element and what its state says besides its place.
  struct Case {
    const char* path;
    const char* state;
  } cases[] = {
      {"buttons", "shown 1\nenabled 1\nlocked 0\nelement Frame\ntype Footer\nmargin "},
      {"buttons.layout", "shown 1\nenabled 1\nlocked 0\nelement Layout\ntype Horizontal\n\n"},
      {"buttons.layout.cancel",
       "shown 1\nenabled 1\nlocked 0\nlabel Cancel\nelement Button\ntype Normal\n\n"},
      {"buttons.layout.ok",
       "shown 1\nenabled 1\nlocked 0\nlabel OK\nelement Button\ntype Normal\n\n"},
      {"main", "shown 1\nenabled 1\nlocked 0\nelement Layout\ntype Vertical\n\n"},
      {"main.name",
       "shown 1\nenabled 1\nlocked 0\nlabel &Name\nelement Edit\ntype Text\nvalue \n\n"},
      {"main.enableok",
       "shown 1\nenabled 1\nlocked 0\nlabel Enable &OK\nelement Check\ntype Normal\nvalue 1\n"
       "indeterminate 0\n\n"},
      {"main.choice",
       "shown 1\nenabled 1\nlocked 0\nlabel &Choice\nelement Choice\nvalue -1\nvaluestr \n\n"},
      {"main.pager", "shown 1\nenabled 1\nlocked 0\nelement Pager\npage 0\n\n"},
      {"main.pager.first", "shown 1\nenabled 1\nlocked 0\nelement Layout\ntype Vertical\n\n"},
      {"main.pager.second", "shown 0\nenabled 1\nlocked 0\nelement Layout\ntype Vertical\n\n"},
      {"main.list", "shown 1\nenabled 1\nlocked 0\nelement List\nvalue -1\n\n"},
      {"main.progress", "shown 1\nenabled 1\nlocked 0\n\n"},
      {"main.box", "shown 1\nenabled 1\nlocked 0\nlabel &Box\nelement Button\ntype Normal\n\n"},
  };
  std::string listed;
  for (const Case& c : cases) listed += std::string(c.path) + " (";
  std::string lists = client.ask("lists demo");
  std::string names;
  for (size_t at = 0; at < lists.size();) {
    size_t end = lists.find('\n', at);
    std::string line = lists.substr(at, end - at);
    if (!line.empty()) names += line.substr(0, line.find(' ')) + " (";
    at = end + 1;
  }
  EXPECT_EQ(listed, names) << lists;

  std::string dialog = client.ask("state demo");
  EXPECT_NE(std::string::npos, dialog.find("\nsize 640,480\n")) << dialog;
  // Each element lies inside its parent (the path before its last part, or
  // the dialog), and the main layout stacks its children top to bottom.
  std::map<std::string, std::pair<int, int>> sizes{{"", {640, 480}}};
  int mainBottom = 0;
  for (const Case& c : cases) {
    std::string state = client.ask(std::string("state demo.") + c.path);
    EXPECT_EQ(0u, withoutGeometry(state).find(c.state)) << c.path << ":\n" << state;
    int x = -1, y = -1, width = -1, height = -1;
    ASSERT_TRUE(pairOf(state, "pos", x, y)) << c.path << ":\n" << state;
    ASSERT_TRUE(pairOf(state, "size", width, height)) << c.path << ":\n" << state;
    std::string path = c.path;
    size_t dot = path.rfind('.');
    std::string parent = dot == std::string::npos ? "" : path.substr(0, dot);
    ASSERT_EQ(1u, sizes.count(parent)) << path;
    std::pair<int, int> outer = sizes[parent];
    EXPECT_GT(width, 0) << path;
    EXPECT_GE(height, 0) << path;
    EXPECT_TRUE(x >= 0 && y >= 0 && x + width <= outer.first && y + height <= outer.second)
        << path << " at " << x << "," << y << " size " << width << "," << height << " in "
        << outer.first << "," << outer.second;
    sizes[path] = {width, height};
    if (parent == "main") {
      EXPECT_GE(y, mainBottom) << path;
      mainBottom = y + height;
    }
  }
  // Every control that shows something has a height of its own.
  for (const char* control : {"buttons.layout.ok", "main.name", "main.enableok", "main.choice",
                              "main.list", "main.progress", "main.box"}) {
    EXPECT_GT(sizes[control].second, 0) << control;
  }
}

TEST_P(MuiDemo, ReadsAndInvokesMenuItems) {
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
      {"menubar", "0\n\n"},
      {"menubar qUIt", "1\n\n"},
      {"menubar &quit", "1\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer, client.ask(c.command)) << "command: " << c.command;
  }
  EXPECT_TRUE(demo.waitForLog("Menu action &Copy")) << demo.log();
  EXPECT_TRUE(demo.waitForLog("Menu action Deep")) << demo.log();
  EXPECT_TRUE(demo.waitForLog("Menu action &Quit")) << demo.log();
  EXPECT_EQ(std::string::npos, demo.log().find("Menu action &Paste"));

  // The Mac menu bar also holds the application, Edit and Window menus, the
  // application menu first, with a Quit item of its own ahead of File's:
  // "quit" picks that one there, "&quit" File's on both.
  std::string bar = client.ask("menubar listitems");
  if (onGnustep()) {
    EXPECT_EQ(0u, bar.find("Mui Demo")) << bar;
    size_t file = bar.find("\n&File\n&Quit\n&Edit\n");
    EXPECT_NE(std::string::npos, file) << bar;
    EXPECT_LT(bar.find("\nQuit Mui Demo"), file) << bar;
    EXPECT_NE(std::string::npos, bar.find("\n&Window\n")) << bar;
    EXPECT_EQ("\n\n", bar.substr(bar.size() - 2)) << bar;
    EXPECT_TRUE(demo.waitForLog("Menu action Quit Mui Demo")) << demo.log();
  } else {
    EXPECT_EQ("&File\n&Quit\n\n", bar);
  }
}

TEST_P(MuiDemo, TheLogHoldsTheLengthOfATypedTextNeverTheText) {
  EXPECT_EQ("1\n\n", client.ask("settext demo.main.name s3cret pass"));
  EXPECT_EQ("0\n\n", client.ask("pressenter demo.main.name an0ther"));
  EXPECT_TRUE(demo.waitForLog("Got command settext demo.main.name [11 bytes]")) << demo.log();
  EXPECT_TRUE(demo.waitForLog("Got command pressenter demo.main.name [7 bytes]")) << demo.log();
  EXPECT_EQ(0, demo.terminate());
  std::string log = demo.log();
  EXPECT_EQ(std::string::npos, log.find("an0ther")) << log;
  // The headless dump shows the edit's value; the protocol log never does.
  size_t dump = log.find("#0");
  if (onGnustep()) {
    EXPECT_EQ(std::string::npos, dump) << log;
  } else {
    ASSERT_NE(std::string::npos, dump) << log;
  }
  EXPECT_EQ(std::string::npos, log.substr(0, dump).find("s3cret")) << log;
}

TEST_P(MuiDemo, AModalBoxKeepsItsConnectionWaitingWhileOthersAreServed) {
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

TEST_P(MuiDemo, AClientLeavingDuringItsModalCommandIsDroppedAfterIt) {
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

TEST_P(MuiDemo, LinesAreFramedWhateverTheWrites) {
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

TEST_P(MuiDemo, TheSocketIsPrivateAndTheEndLogsTheHeadlessDump) {
  struct stat st;
  ASSERT_EQ(0, lstat(demo.path.c_str(), &st));
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(0600u, st.st_mode & 0777u);
  EXPECT_EQ(geteuid(), st.st_uid);
  EXPECT_EQ("1\n\n", client.ask("select demo.main.list 2"));
  EXPECT_EQ(0, demo.terminate());
  std::string log = demo.log();
  EXPECT_NE(std::string::npos, log.find("Got signal SIGTERM")) << log;
  // The state dump is the headless back-end's alone.
  bool dumped = log.find("list main.list pos ") != std::string::npos;
  EXPECT_EQ(!onGnustep(), dumped) << log;
  EXPECT_EQ(dumped, log.find("progressBar main.progress pos ") != std::string::npos) << log;
  EXPECT_NE(lstat(demo.path.c_str(), &st), 0) << "the socket file goes with the server";
}

class MuiDemoWithoutKey : public OnBackend {};

TEST_P(MuiDemoWithoutKey, OpensNoSocket) {
  DemoProcess demo(GetParam(), false);
  ASSERT_TRUE(demo.waitForLog("Enabled 0")) << demo.log();
  // The demo lays its dialog out once the automation server would listen.
  ASSERT_TRUE(demo.waitForLog("Notification - code 6")) << demo.log();
  struct stat st;
  EXPECT_NE(0, lstat(demo.path.c_str(), &st));
  EXPECT_EQ(std::string::npos, demo.log().find("Listening on"));
  EXPECT_EQ(0, demo.terminate());
}

class MuiDemoSmall : public OnBackend {};

TEST_P(MuiDemoSmall, ChecklayoutListsOverflowingLines) {
  REQUIRE_TEST_KEY();
  DemoProcess demo(GetParam(), true, "small");
  MuiCommsClient client;
  ASSERT_TRUE(demo.connect(client)) << demo.log();
  std::string answer = client.ask("checklayout demo");
  EXPECT_NE(std::string::npos, answer.find("\nmain.list: Overflowing V layout by ")) << answer;
  EXPECT_EQ("\n\n", answer.substr(answer.size() - 2)) << answer;
  EXPECT_EQ(0, demo.terminate(SIGINT));
  EXPECT_NE(std::string::npos, demo.log().find("Got signal SIGINT")) << demo.log();
}

std::string backendName(const ::testing::TestParamInfo<const char*>& info) {
  return info.param;
}
INSTANTIATE_TEST_SUITE_P(Ui, MuiDemo, ::testing::Values("headless", "gnustep"), backendName);
INSTANTIATE_TEST_SUITE_P(Ui, MuiDemoWithoutKey, ::testing::Values("headless", "gnustep"),
                         backendName);
INSTANTIATE_TEST_SUITE_P(Ui, MuiDemoSmall, ::testing::Values("headless", "gnustep"),
                         backendName);

}  // namespace
