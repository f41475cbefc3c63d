// The automation server in process: who may connect, how the listener
// starts and stops, and connections outliving neither the server nor their
// peer. The protocol itself is tested against the demo (tests/).
#include "tqcore/uilibs/mui/MuiComms.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "testsupport/LoopTest.h"
#include "testsupport/MuiCommsClient.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/NamedPipeListener.h"
#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/mui/MuiCommands.h"
#include "tqcore/uilibs/mui/MuiMenus.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"
#include "tqcore/uilibs/ui/Menu.h"

namespace mui {
namespace {

// The uid the forked peer switches to, so that it runs as a user other than the root test process.
const uid_t kNobody = 65534;

// Collects the connections a listener hands over without using them, so that the test can pass one
// to the server itself.
struct Acceptor : io::IoAcceptor {
  void accept(io::Io* io) override { accepted.push_back(io); }
  std::vector<io::Io*> accepted;
};

// Each test gets its own component name, so its socket directory is its own. The manager is
// declared first, so it exists before the toolkit and the dialog. The demo dialog is shown before
// any test body runs.
class MuiCommsTest : public ::testing::Test {
protected:
  MuiCommsTest() {
    // The pid in the component keeps concurrent test processes from sharing a directory.
    comp = "muicomms-test-" + std::to_string(getpid());
    os::AppInfo::set("muitest", "Tessaly", comp.c_str(), nullptr, nullptr);
    dialog->setVisible(true);
  }
  ~MuiCommsTest() override {
    // The same directory the listener's path is checked against below; rmdir leaves it in place if
    // anything is still inside.
    std::string dir = "/tmp/." + comp + "-" + std::to_string(geteuid());
    rmdir(dir.c_str());
  }

  // A connection from a socket pair, as a listener would hand it over;
  // the other end is the client's descriptor.
  int connect(MuiComms& comms) {
    int pair[2];
    EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
    // The server gets one end of the pair as though a listener had accepted it; the test speaks on
    // the other end.
    comms.accept(new os::UnixIo(nullptr, pair[0]));
    return pair[1];
  }
  // Sends the line with its LF, then runs the manager and polls the socket without blocking until
  // the answer ends in an empty line ("\n\n"), which is how every answer here ends.
  std::string ask(int fd, const std::string& line) {
    EXPECT_EQ(ssize_t(line.size() + 1), send(fd, (line + "\n").data(), line.size() + 1, 0));
    std::string answer;
    testsupport::runUntil(manager, [&] {
      char chunk[256];
      ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) answer.append(chunk, size_t(n));
      return answer.size() >= 2 && answer.compare(answer.size() - 2, 2, "\n\n") == 0;
    });
    return answer;
  }

  std::string comp;
  io::FdSelectManager manager;
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog("demo");
};

// parseMuiNumber takes only an optional sign and decimal digits within the int32 range; it refuses
// surrounding spaces, hex, exponents, an empty text and a lone sign.
TEST(MuiCommands, NumbersAreWholeAndWithin32Bits) {
  struct Case {
    const char* text;
    bool valid;
    int value;
  } cases[] = {
      {"0", true, 0},          {"-7", true, -7},        {"+12", true, 12},
      {"2147483647", true, INT32_MAX},                  {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
      {"", false, 0},          {"-", false, 0},         {"1 ", false, 0},
      {" 1", false, 0},        {"0x10", false, 0},      {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(c.valid, parseMuiNumber(c.text, value)) << c.text;
    if (c.valid) {
      EXPECT_EQ(c.value, value) << c.text;
    }
  }
}

// The argument of settext and pressenter is logged only as its length in bytes: "two words" counts
// 9, and "%s%n" counts 4, so it is never used as a format. "settextx" is logged whole because only
// the exact command word is masked.
TEST(MuiCommands, TypedTextsAreLoggedByTheirLength) {
  struct Case {
    const char* line;
    const char* logged;
  } cases[] = {
      {"settext d.pw secret", "settext d.pw [6 bytes]"},
      {"settext d.pw two words", "settext d.pw [9 bytes]"},
      {"settext d.pw ", "settext d.pw [0 bytes]"},
      {"settext d.pw", "settext d.pw [0 bytes]"},
      {"pressenter d.e %s%n", "pressenter d.e [4 bytes]"},
      {"settext", "settext [0 bytes]"},
      {"click d.ok 1", "click d.ok 1"},
      {"settextx d.pw secret", "settextx d.pw secret"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.logged, muiCommandLogText(c.line)) << c.line;
}

// An element that takes every typed command and records what reached it.
struct TypedCommands : MuElement {
  TypedCommands(MuContainer* parent, const char* id) : MuElement(parent, id, nullptr) {}
  int performCommand(const char* command, const char* argument) override {
    got.push_back(std::string(command) + "|" + (argument ? argument : "<null>"));
    return 1;
  }
  std::vector<std::string> got;
};

TEST_F(MuiCommsTest, TypedLinesReachTheElementWithOnlyTheCrBeforeTheLfDropped) {
  TypedCommands* element = test::adopt(dialog.get(), new TypedCommands(dialog.get(), "typed"));
  MuiComms comms(nullptr, -1, -1);
  // Sized so that "settext demo.typed " plus this text is exactly MaxLine bytes, the longest line
  // the server accepts.
  const std::string longText(MuiComms::MaxLine - strlen("settext demo.typed "), 'x');
  struct Case {
    std::string first;   // sent and answered before second is sent
    std::string second;  // the end of the line
    std::string answer;  // to second
    std::vector<std::string> got;
  } cases[] = {
      {"", "pressenter demo.typed\n", "1\n\n", {"pressenter|"}},
      {"", "pressenter demo.typed\r\n", "1\n\n", {"pressenter|"}},
      {"", "pressenter demo.typed \n", "1\n\n", {"pressenter|"}},
      {"", "settext demo.typed\n", "0\n\n", {}},
      {"", "settext demo.typed a\rb\n", "1\n\n", {"settext|a\rb"}},
      {"", "settext demo.typed a\rb\r\n", "1\n\n", {"settext|a\rb"}},
      {"", "settext demo.typed a\r\r\n", "1\n\n", {"settext|a\r"}},
      {"", "settext demo.typed \rb\n", "1\n\n", {"settext|\rb"}},
      // A CR at the end of what has come so far waits for the next byte.
      {"settext demo.typed ab\r", "\n", "1\n\n", {"settext|ab"}},
      {"settext demo.typed ab\r", "c\n", "1\n\n", {"settext|ab\rc"}},
      // The longest line, with and without its CR; one byte more is too long.
      {"", "settext demo.typed " + longText + "\r\n", "1\n\n", {"settext|" + longText}},
      {"settext demo.typed " + longText + "\r", "\n", "1\n\n", {"settext|" + longText}},
      {"settext demo.typed " + longText + "\r", "x\n", "0\n\n", {}},
      {"", "settext demo.typed " + longText + "\r\r\n", "0\n\n", {}},
  };
  // Each case uses a fresh connection and waits until the server has dropped it, so no partial
  // line carries over into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + c.second);
    element->got.clear();
    int fd = connect(comms);
    if (!c.first.empty()) {
      // Behind an answered command, so that the line's start has been read.
      std::string partial = "version\n" + c.first;
      ASSERT_EQ(ssize_t(partial.size()), send(fd, partial.data(), partial.size(), 0));
      std::string answer;
      ASSERT_TRUE(testsupport::runUntil(manager, [&] {
        char chunk[16];
        ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) answer.append(chunk, size_t(n));
        return answer == "1\n\n";
      })) << answer;
    }
    // Drops the final LF, because ask appends one.
    std::string line = c.second.substr(0, c.second.size() - 1);
    EXPECT_EQ(c.answer, ask(fd, line));
    EXPECT_EQ(c.got, element->got);
    close(fd);
    ASSERT_TRUE(testsupport::runUntil(manager, [&] { return comms.connectionCount() == 0; }));
  }
}

// The listener's path is /tmp/.<comp>-<euid>/muitest.MuiComms.<pid>, and the socket is readable
// and writable by its owner only (0600).
TEST_F(MuiCommsTest, ListensOnAPrivateSocketUntilToldOff) {
  MuiComms comms(nullptr, -1, -1);
  EXPECT_FALSE(comms.isListening());
  EXPECT_EQ(nullptr, comms.getEndpointName());
  comms.setListening(true);
  ASSERT_TRUE(comms.isListening());
  std::string path = comms.getEndpointName();
  EXPECT_EQ("/tmp/." + comp + "-" + std::to_string(geteuid()) + "/muitest.MuiComms." +
                std::to_string(getpid()),
            path);
  struct stat st;
  ASSERT_EQ(0, lstat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777u);

  testsupport::MuiCommsClient client;
  ASSERT_TRUE(client.connect(path));
  ASSERT_TRUE(client.send("version\n"));
  // A connection made through the listener must be counted before listening stops, or the next
  // checks would not show that it outlives the listener.
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return comms.connectionCount() == 1; }));
  // Open connections stay when the listener goes.
  comms.setListening(false);
  EXPECT_FALSE(comms.isListening());
  // Once listening stops, the socket file is gone from the directory.
  EXPECT_NE(0, lstat(path.c_str(), &st));
  std::string answer;
  // Runs the manager until the client is no longer silent, then reads the answer to the version
  // sent before the listener went.
  testsupport::runUntil(manager, [&] {
    if (client.silentFor(0)) return false;
    answer = client.readAnswer("version", 1000);
    return true;
  });
  EXPECT_EQ("1\n\n", answer);
  EXPECT_EQ(1u, comms.connectionCount());
}

TEST_F(MuiCommsTest, AFailedListenerIsLoggedAndLeavesTheServerIdle) {
  testsupport::LogCapture log("capcomms", "MuiComms", 0);
  // A 120-character name makes the listener fail to start. Exactly one record is logged, beginning
  // "MuiComms failed: ", and the server stays idle.
  MuiComms comms(std::string(120, 'a').c_str(), -1, -1);
  comms.setListening(true);
  EXPECT_FALSE(comms.isListening());
  ASSERT_EQ(1u, log.records().size());
  EXPECT_EQ(0u, log.texts()[0].find("MuiComms failed: ")) << log.texts()[0];
}

// Closing one peer lowers the count after the loop has run; destroying the server closes the other
// connection, which the peer reads as end of stream (recv returns 0).
TEST_F(MuiCommsTest, ConnectionsGoWithTheirPeerAndWithTheServer) {
  std::unique_ptr<MuiComms> comms(new MuiComms(nullptr, -1, -1));
  int first = connect(*comms);
  int second = connect(*comms);
  EXPECT_EQ(2u, comms->connectionCount());
  EXPECT_EQ("1\n\n", ask(first, "version"));
  close(first);
  EXPECT_TRUE(testsupport::runUntil(manager, [&] { return comms->connectionCount() == 1; }));
  comms.reset();
  char c;
  EXPECT_EQ(0, recv(second, &c, 1, 0)) << "closed with the server";
  close(second);
}

// A later menu of the same name takes over the entry. Destroying the older one leaves the later
// one's entry in place, and destroying the later one removes the name.
TEST_F(MuiCommsTest, PopupMenusEnterTheRegistryUnderTheirNames) {
  std::unique_ptr<MuPopupMenu> first(MuPopupMenu::create("same", nullptr));
  std::unique_ptr<MuPopupMenu> other(MuPopupMenu::create("other", nullptr));
  EXPECT_EQ(first->getMenu(), findPopupMenu("same"));
  std::unique_ptr<MuPopupMenu> later(MuPopupMenu::create("same", nullptr));
  EXPECT_EQ(later->getMenu(), findPopupMenu("same"));
  EXPECT_EQ((std::vector<std::string>{"other", "same"}), popupMenuNames());
  // The older one going leaves the later one reachable; the later one
  // going removes the entry.
  first.reset();
  EXPECT_EQ(later->getMenu(), findPopupMenu("same"));
  EXPECT_EQ(other->getMenu(), findPopupMenu("other"));
  later.reset();
  EXPECT_EQ(nullptr, findPopupMenu("same"));
  other.reset();
  EXPECT_TRUE(popupMenuNames().empty());
}

TEST_F(MuiCommsTest, APeerOfAnotherUserIsRefused) {
  // Switching to another uid in the child needs root.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  testsupport::LogCapture log("caprefuse", "MuiComms", 0);
  MuiComms comms(nullptr, -1, -1);
  // A listener the other user can reach hands its connections to the
  // server, as the server's own would.
  std::string shared = "/tmp/." + comp + "-other";
  // The shared directory is world-readable and searchable (0755), so the nobody user can reach the
  // socket inside it.
  ASSERT_EQ(0, mkdir(shared.c_str(), 0755));
  ASSERT_EQ(0, chmod(shared.c_str(), 0755));  // whatever the umask
  std::string path = shared + "/muitest.ep";
  Acceptor acceptor;
  {
    os::NamedPipeListener::Options options;
    options.path = path.c_str();
    options.createDir = false;
    // Not private, so another user may connect; the refusal must then come from the server's own
    // peer check.
    options.privateSocket = false;
    os::NamedPipeListener listener(options);
    listener.setAcceptor(&acceptor);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child ends only through _exit, so it runs none of the parent's exit handlers or test
      // teardown. Codes 2, 3 and 4 tell which step failed.
      if (setuid(kNobody) != 0) _exit(2);
      testsupport::MuiCommsClient client;
      if (!client.connect(path)) _exit(3);
      client.send("version\n");
      std::string received;
      // Closed without an answer.
      _exit(client.waitClosed(20000, &received) && received.empty() ? 0 : 4);
    }
    ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !acceptor.accepted.empty(); }));
    comms.accept(acceptor.accepted[0]);
    // The connection is refused at once: it is never counted, the child sees it closed without an
    // answer, and one record mentions "uid mismatch".
    EXPECT_EQ(0u, comms.connectionCount());
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  rmdir(shared.c_str());
  ASSERT_EQ(1u, log.records().size());
  EXPECT_NE(std::string::npos, log.texts()[0].find("uid mismatch")) << log.texts()[0];
}

}  // namespace
}  // namespace mui
