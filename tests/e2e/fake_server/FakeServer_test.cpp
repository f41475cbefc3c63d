// The end-to-end stage's installed server against the project's own
// clients: its join writes credentials that the credentials store reads
// back with the configured features (and nothing on a wrong token), and its
// control channel passes the control-channel client's check and records the
// commands. Each test gives it settings and a HOME of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/smisc/CtrlCommsClient.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Hex.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/Exception.h"

namespace {

using testsupport::readFile;
using testsupport::sha256Hex;
using testsupport::TempDir;
using testsupport::writeFile;

// The token the tests hand the server; the settings hold only its SHA-256, so the server can check
// a token without the settings holding it.
const char* const Token = "join-token-4711";

// Each test gets a fresh TempDir holding home, records, server.conf and the server's output, and
// every server a test starts reads that server.conf through the environment variable the
// constructor sets.
struct FakeServerTest : ::testing::Test {
  FakeServerTest() {
    mkdir(dir.file("home").c_str(), 0700);
    mkdir(dir.file("records").c_str(), 0755);
    // The default settings accept Token; a later call to settings() rewrites the whole file, so a
    // test's settings replace these and do not add to them.
    settings("token_sha256=" + sha256Hex(Token) + "\n");
    setenv("TQ_FAKE_SERVER_CONF", dir.file("server.conf").c_str(), 1);
  }
  // The records and home lines always come first, so extra has to carry its own trailing newline.
  void settings(const std::string& extra) {
    writeFile(dir.file("server.conf"),
              "records=" + dir.file("records") + "\nhome=" + dir.file("home") + "\n" + extra);
  }
  // Runs the server to its end; its exit status (-1 when it did not end
  // within a minute and was killed, 128 + the signal that ended it).
  int run(const std::vector<std::string>& args) {
    // The child builds argv from its own copy of the strings, so the char pointers stay valid
    // until execv; execv returns only on failure, and _exit(127) then keeps the child out of the
    // test's code and destructors.
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<std::string> argv = {FAKE_SERVER};
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<char*> cargv;
      for (std::string& a : argv) cargv.push_back(&a[0]);
      cargv.push_back(nullptr);
      // O_APPEND lets every run in a test add to one output file, which the tests later search for
      // the token or for "ignoring"; stdout and stderr both go there.
      int out = open(dir.file("output").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(out, 1);
      dup2(out, 2);
      execv(cargv[0], cargv.data());
      _exit(127);
    }
    // On a timeout the child is killed and reaped, so no stray server outlives the test.
    int status = testsupport::waitExit(pid, 60);
    if (status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    return status;
  }
  // Always the same path, overwritten on each call; the mode is set after writing, so it holds
  // whatever the file held before.
  std::string tokenFile(const std::string& content, mode_t mode = 0600) {
    std::string path = dir.file("svrToken");
    writeFile(path, content);
    chmod(path.c_str(), mode);
    return path;
  }
  std::string records() { return readFile(dir.file("records/fake_server.txt")); }
  // Waits (at most a minute) until the records hold line.
  bool waitForRecord(const std::string& line) {
    // The server appends asynchronously, so the whole file is reread every 20 ms until the line
    // shows up or a minute passes.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      std::string text;
      int fd = open(dir.file("records/fake_server.txt").c_str(), O_RDONLY);
      if (fd >= 0) {
        char chunk[4096];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
        close(fd);
      }
      // Prefixing "\n" lets the first line match, and requiring a trailing "\n" ignores a
      // half-written line: with text "verifyChannel\nreload\n", "\nverifyChannel\nreload\n"
      // contains "\nreload\n".
      if (("\n" + text).find("\n" + line + "\n") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string credentialsPath() {
    return dir.file("home") + "/.ploxa/config.d/zivuzuderiz.d/CloudCredentials.bed";
  }

  TempDir dir;
};

TEST_F(FakeServerTest, AJoinWithTheExpectedTokenWritesCredentialsWithTheTeamsFeatures) {
  // The comma list becomes the set {"SYSTEM_AUTH", "X"} in the stored team data.
  settings("token_sha256=" + sha256Hex(Token) + "\ncaps_features=SYSTEM_AUTH,X\n");
  ASSERT_EQ(0, run({"-service", "-joincloud", tokenFile(Token)}));

  hostedremoteaccess::CredentialsStore store(credentialsPath().c_str());
  store.setExpectedOwner(geteuid());
  hosted::BedPtr value = store.read();
  ASSERT_TRUE(value);
  hostedremoteaccess::SCredentialsData data = hostedremoteaccess::SCredentialsData::read(*value);
  EXPECT_EQ((std::set<std::string>{"SYSTEM_AUTH", "X"}), data.team.capsFeatures);
  struct stat st;
  ASSERT_EQ(0, stat(credentialsPath().c_str(), &st));
  // Masking with 07777 drops the file-type bits, so only the permission and special bits are
  // compared.
  EXPECT_EQ(0600u, st.st_mode & 07777);

  std::string uid = std::to_string(geteuid());
  // The record names the check's outcome, the token file's mode and the euid, and it is the only
  // line.
  EXPECT_EQ("joincloud token=ok mode=0600 uid=" + uid + "\n", records());
  // Neither the records nor the output show the token.
  EXPECT_EQ(std::string::npos, records().find(Token));
  EXPECT_EQ(std::string::npos, readFile(dir.file("output")).find(Token));
}

TEST_F(FakeServerTest, AJoinThatIsRefusedWritesNoCredentials) {
  // Each case gives extra settings, the token file's content, whether it is passed through a
  // symlink, and the record expected before " uid=".
  struct Case {
    const char* name;
    std::string settings;
    std::string token;
    bool link;
    std::string record;
  } cases[] = {
      {"wrong token", "token_sha256=" + sha256Hex(Token), "other", false, "joincloud token=mismatch mode=0600"},
      {"empty token", "", "", false, "joincloud token=empty mode=0600"},
      {"token behind a link", "", Token, true, "joincloud token=unreadable mode=0000"},
      {"scripted failure", "join_fails=1", Token, false, "joincloud token=ok mode=0600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings(c.settings + "\n");
    // Removing the records makes records() show only this case's run; removing the link at the end
    // lets the next symlink() succeed.
    unlink(dir.file("records/fake_server.txt").c_str());
    std::string path = tokenFile(c.token);
    if (c.link) {
      symlink(path.c_str(), dir.file("link").c_str());
      path = dir.file("link");
    }
    // A refused join exits 1, unlike a malformed command line, which exits 2.
    EXPECT_EQ(1, run({"-service", "-joincloud", path}));
    EXPECT_EQ(c.record + " uid=" + std::to_string(geteuid()) + "\n", records());
    EXPECT_NE(0, access(credentialsPath().c_str(), F_OK));
    unlink(dir.file("link").c_str());
  }
}

TEST_F(FakeServerTest, TheStatusCommandIsRecordedAndOtherCommandLinesAreRefused) {
  EXPECT_EQ(0, run({"-service", "-showexistingstatus"}));
  EXPECT_EQ("showexistingstatus uid=" + std::to_string(geteuid()) + "\n", records());
  // -joincloud without a token path is a malformed command line.
  EXPECT_EQ(2, run({"-service", "-joincloud"}));
  // The environment may name the records folder.
  mkdir(dir.file("other").c_str(), 0755);
  setenv("TQ_FAKE_SERVER_RECORDS", dir.file("other").c_str(), 1);
  EXPECT_EQ(0, run({"-service", "-showexistingstatus"}));
  // Unset again so later runs use the records folder from server.conf.
  unsetenv("TQ_FAKE_SERVER_RECORDS");
  EXPECT_EQ("showexistingstatus uid=" + std::to_string(geteuid()) + "\n",
            readFile(dir.file("other/fake_server.txt")));
  // Settings that others may change are not taken.
  chmod(dir.file("server.conf").c_str(), 0666);
  unlink(dir.file("records/fake_server.txt").c_str());
  EXPECT_EQ(0, run({"-service", "-showexistingstatus"}));
  EXPECT_NE(0, access(dir.file("records/fake_server.txt").c_str(), F_OK));
  EXPECT_NE(std::string::npos, readFile(dir.file("output")).find("ignoring"));
  EXPECT_EQ(2, run({"-service", "-status"}));
  EXPECT_EQ(2, run({"-daemon", "-bogus"}));
}

TEST_F(FakeServerTest, TheControlChannelPassesTheClientsCheckAndRecordsReloadWithTheSettings) {
  std::string path = dir.file("ctrl/zivuzuderiz.CtrlComms.0");
  std::string config = dir.file("home") + "/.ploxa/config.d/zivuzuderiz";
  testsupport::ChildProcess daemon;
  // start returns the first line the daemon prints, "READY " followed by the socket path.
  ASSERT_EQ("READY " + path, daemon.start({FAKE_SERVER, "-daemon", "-socket", path}));
  // Written after the daemon starts and before the reload; the reload records each key, with the
  // password shown only as <set>.
  writeFile(config, "Authentication=SystemAuth\nEnableAnalytics=0\nPassword=Pw-k3Vq8\n");
  {
    // The block ends the client before the wait, so the records are complete.
    smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid());
    client.reload();
  }
  // Waits for the last config line rather than for "reload", since the config lines follow it.
  ASSERT_TRUE(waitForRecord("config Password=<set>"));
  EXPECT_EQ("listening " + path + " uid=" + std::to_string(geteuid()) +
                "\nverifyChannel\nreload\nconfig Authentication=SystemAuth\n"
                "config EnableAnalytics=0\nconfig Password=<set>\n",
            records());
  EXPECT_EQ(std::string::npos, records().find("Pw-k3Vq8"));

  // A second client is served as well; "stop" ends the server.
  {
    smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid());
    client.stop();
  }
  EXPECT_TRUE(waitForRecord("ended"));
}

TEST_F(FakeServerTest, TheControlChannelRefusesAClientExpectingAnotherUser) {
  std::string path = dir.file("ctrl/zivuzuderiz.CtrlComms.0");
  testsupport::ChildProcess daemon;
  ASSERT_EQ("READY " + path, daemon.start({FAKE_SERVER, "-daemon", "-socket", path}));
  // Always differs from the euid: 65534 for root, otherwise 0.
  uid_t other = geteuid() == 0 ? 65534 : 0;
  try {
    smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid(uint32_t(other)));
    ADD_FAILURE() << "accepted";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("namedPipeCredCheck: uid mismatch", e.str());
  }
}

}  // namespace
