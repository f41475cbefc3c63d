// The executable in its "-helper" mode, run as root in a private mount
// namespace (testsupport/PrivateRoot.h) with the wizard's real helper
// client on the pipe: stand-in tools over the system's tool paths, root's
// home and the server's control-channel folder bound to folders of the
// test. The wizard's user is played by throw-away ids: the pipe is made
// with them, and "/Users/tester" is theirs. Skipped unless the tests run
// as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Security/PackageSignature.h"
#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/adminhelper/AdminHelperClient.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "libs/adminhelper/testdata/HelperRecorder.h"
#include "testsupport/CtrlCommsServer.h"
#include "testsupport/FakeXDisplay.h"
#include "testsupport/LogCapture.h"
#include "testsupport/LoopTest.h"
#include "testsupport/PrivateRoot.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace {

namespace proto = tqSetup::helperProtocol;
using tqSetup::AdminHelperClient;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using testsupport::writeScript;

using tqSetup::test::Owner;
using tqSetup::test::RawClient;
using tqSetup::test::Recorder;

// The wizard's user and another local user.
const uid_t kUser = 60000, kOther = 60001;

// Runs fn with the effective user and group id (then root's again).
template <typename Fn>
void asUser(uid_t id, Fn fn) {
  // The group id is changed before the user id, because setegid is refused once the effective user
  // is no longer root; the way back runs in the opposite order for the same reason. A failed
  // ASSERT inside fn returns only from fn, so the ids are still restored.
  ASSERT_EQ(setegid(id), 0);
  ASSERT_EQ(seteuid(id), 0);
  fn();
  ASSERT_EQ(seteuid(0), 0);
  ASSERT_EQ(setegid(0), 0);
}

// Each test gets a fresh temporary tree, a private root whose binds last for the test, one select
// loop that drives the client, and at most one running helper. A test that starts a second helper
// first closes the pipe and collects the first one's status.
class HelperExecutable : public testing::Test {
protected:
  void SetUp() override {
    // An empty reason means the private namespace can be used; any other reason skips the test
    // rather than failing it.
    if (!testsupport::PrivateRoot::unavailable().empty())
      GTEST_SKIP() << testsupport::PrivateRoot::unavailable();
    // Making config.d also makes home/.ploxa, which must exist before it can be bound over root's
    // folder below.
    plat::mkDirRecursive(home().c_str(), true);
    plat::mkDir(tmp.file("svc").c_str(), true);
    plat::mkDir(tmp.file("user").c_str(), false);
    // The user folder belongs to the wizard's throw-away id, so files there are the user's as the
    // helper sees them.
    ASSERT_EQ(chown(tmp.file("user").c_str(), kUser, kUser), 0);
    plat::mkDir(tmp.file("server").c_str(), false);
    // Each bind lays a test folder over a system path inside the private namespace: the helper
    // sees its usual paths while the test reads and writes plain folders.
    root.bind("/root/.ploxa", tmp.file("home/.ploxa"));
    root.bind("/tmp/.ploxa-ploxaservice", tmp.file("svc"));
    root.bind("/Users/tester", tmp.file("user"));
    root.bind("/Library/Ploxa", tmp.file("server"));
    writeScript(tmp.file("installer"), "yes 0123456789 | head -c 10000\nexit 0\n");
    root.bind("/usr/sbin/installer", tmp.file("installer"));
    // The join shows the owner, mode and content of the token file it got,
    // and its own environment.
    writeScript(tmp.file("server/zivuzuderiz"),
                "if [ \"$2\" = -joincloud ]; then stat -c '%u %a' \"$3\"; cat \"$3\"; echo; env; exit 0; fi\n"
                "echo $$ > /Users/tester/status.pid\necho status shown\nexec sleep 60\n");
  }
  // The status command sleeps 60 s and writes its pid, so it is killed by that pid first. Then, if
  // a helper still runs, closing the pipe ends it and exitStatus reaps it.
  void TearDown() override {
    // The status command outlives the helper by design; not the test.
    std::string pid = readPid();
    if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
    if (process) {
      client.ipc().close(false);
      exitStatus();
    }
  }

  // The helper's configuration folder as the test reaches it, through the bind of root's home.
  std::string home() { return tmp.file("home/.ploxa/config.d"); }
  // Empty when the status command has not written its pid, so TearDown knows whether there is a
  // process to kill.
  std::string readPid() {
    std::string path = tmp.file("user/status.pid");
    return access(path.c_str(), F_OK) == 0 ? readFile(path) : "";
  }

  // Starts the helper with env added to its environment, on a pipe made by
  // a process of the user and group peer (the wizard's), and connects the
  // client; true once it is ready.
  bool start(uid_t peer = 0, const std::map<std::string, std::string>& env = {}) {
    os::LaunchProcess::Config cfg;
    // root.command wraps the arguments so that the executable runs inside the private namespace
    // and sees the binds.
    cfg.args = root.command({TQ_EXECUTABLE, "-helper", "-Locale=en", "0"});
    cfg.env = env;
    process.reset(new os::LaunchProcess(cfg));
    int fds[2] = {-1, -1};
    // A socket pair records the ids of the process that made it as its peer credentials, so making
    // it with peer's effective ids lets the helper see the wizard's user; peer 0 leaves root.
    asUser(peer, [&] { os::makeSocketPair(fds); });
    // The helper's end becomes its stdin and, through the dup below, its stdout, so the helper
    // talks over one two-way socket.
    process->redirectFd(0, plat::UniqueFd(fds[1]));
    process->redirectDup2(0, 1);
    // The test's end of the pair is wrapped in the FdIo that the client reads and writes.
    io::IoPtr io(new io::FdIo(fds[0]));
    process->start();
    // launched reports readiness through owner.ready; comparing the count before and after tells
    // whether this start, not an earlier one, became ready.
    int before = owner.ready;
    client.launched(io);
    return owner.ready == before + 1;
  }
  // The helper's exit status, waiting at most 30 s.
  // (The loop runs meanwhile: a closed connection goes away in it.)
  int exitStatus() {
    // -1000 is what the caller gets when the helper did not end within the time.
    int status = -1000;
    bool ended = false;
    // wait with 0 polls without blocking; ended latches, so once the process is reaped it is not
    // waited for again on a later check of the loop.
    testsupport::runUntil(manager, [&] { return ended || (ended = process->wait(0, &status)); }, 30);
    // The process object is dropped either way, so a later start begins fresh and TearDown skips
    // it.
    process.reset();
    return ended ? status : -1000;
  }
  // Recorder counts finished requests in done; n lets a caller wait for several at once.
  bool waitDone(Recorder& rec, int n = 1) {
    return testsupport::runUntil(manager, [&] { return rec.done >= n; }, 60);
  }

  // Members are destroyed in reverse order: the helper process and the client go first, and the
  // private root's binds are undone before the temporary tree they point into is removed.
  TempDir tmp;
  testsupport::PrivateRoot root;
  io::FdSelectManager manager;
  Owner owner;
  // The client reports to owner, so owner is declared before it.
  RawClient client{&owner};
  std::unique_ptr<os::LaunchProcess> process;
};

TEST_F(HelperExecutable, InstallerOutputStreamsAndOnlyTheShapesRun) {
  // A first byte of zero means no signer root is built in; the refusal text and whether a signed
  // install can run at all both depend on it.
  bool haveRoot = PackageSignatureBuiltInRoot()[0] != 0;
  std::string payload = "the server package";
  ASSERT_TRUE(start());

  Recorder refused;
  // A command outside the allowed shapes is answered with an error and never runs: the marker file
  // must not appear.
  client.runCmd({"/bin/sh", "-c", "echo ran > /Users/tester/marker"}, &refused);
  ASSERT_TRUE(waitDone(refused));
  EXPECT_EQ(refused.error, "Command not allowed");
  EXPECT_NE(access(tmp.file("user/marker").c_str(), F_OK), 0);

  // An unsigned package is refused before anything runs.
  writeFile(tmp.file("user/Unsigned.pkg"), payload);
  Recorder unsignedPkg;
  // The command has the allowed installer shape, so the refusal comes from the signature check,
  // and nothing is streamed.
  client.runCmd({"/usr/sbin/installer", "-pkg", "/Users/tester/Unsigned.pkg", "-target", "/"}, &unsignedPkg);
  ASSERT_TRUE(waitDone(unsignedPkg));
  EXPECT_EQ(unsignedPkg.error, haveRoot ? "Package is not signed" : "No package signer root is built in");
  EXPECT_EQ(unsignedPkg.output, "");

  if (!haveRoot)
    GTEST_SKIP() << "No package signer root is built in (a test build's test vendor CA, or "
                    "TQ_PACKAGE_SIGNER_ROOT): no package can be installed";
  std::string trailer, error;
  std::string signer = testsupport::sourceFile("tests/package_signer/");
  // Signs the payload with the test signer's key and certificate from the source tree and returns
  // the trailer the helper checks, appended to the package below.
  ASSERT_TRUE(PackageSignatureMakeTrailer(payload.data(), payload.size(), readFile(signer + "signer.key"),
                                          readFile(signer + "signer.crt"), &trailer, &error))
      << error;
  writeFile(tmp.file("user/Ploxa Server.pkg"), payload + trailer);
  Recorder rec;
  client.runCmd({"/usr/sbin/installer", "-pkg", "/Users/tester/Ploxa Server.pkg", "-target", "/"}, &rec);
  ASSERT_TRUE(waitDone(rec)) << rec.error;
  EXPECT_EQ(rec.error, "");
  EXPECT_EQ(rec.status, 0);
  // 10000 bytes in chunks of at most 4096 means at least three chunks: the output was streamed as
  // it came rather than sent in one piece at the end.
  ASSERT_EQ(rec.output.size(), 10000u);
  for (size_t i = 0; i < rec.output.size(); i++)
    ASSERT_EQ(rec.output[i], i % 11 == 10 ? '\n' : char('0' + i % 11)) << i;
  for (size_t chunk : rec.chunks) EXPECT_LE(chunk, 4096u);
  EXPECT_GE(rec.chunks.size(), 3u);
  // The result is the last event, after all output.
  EXPECT_EQ(rec.events.back(), "result");
}

TEST_F(HelperExecutable, ClosingThePipeWhileACommandSleepsEndsWithZero) {
  ASSERT_TRUE(start());
  Recorder rec;
  client.runCmd({"/Library/Ploxa/zivuzuderiz", "-service", "-showexistingstatus"}, &rec);
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !rec.output.empty(); }, 60)) << rec.error;
  EXPECT_EQ(rec.output, "status shown\n");
  // The pipe closes while the command still sleeps; the helper must end with 0 without waiting for
  // the command or killing it.
  client.ipc().close(false);
  EXPECT_EQ(exitStatus(), 0);
  // The status command was left running.
  std::string pid = readPid();
  ASSERT_FALSE(pid.empty());
  // Signal 0 only tests that the pid still exists.
  EXPECT_EQ(kill(std::stoi(pid), 0), 0);
}

// Run from a session with a display, the helper still never connects to X.
TEST_F(HelperExecutable, NeverConnectsToX) {
  testsupport::FakeXDisplay fake;
  ASSERT_NE(fake.display(), "");
  const char* before = getenv("DISPLAY");
  std::string saved = before ? before : "";
  // The helper inherits DISPLAY from the test process at launch; it is restored right after, so
  // the rest of the process keeps its own value.
  setenv("DISPLAY", fake.display().c_str(), 1);
  bool started = start();
  if (before)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_TRUE(started);
  Recorder rec;
  // A request that needs no credentials drives the helper through its request handling; the fake
  // display then counts the connections it saw.
  client.getCapsFeatures(&rec);
  ASSERT_TRUE(waitDone(rec));
  EXPECT_EQ(rec.error, "Server is not cloud joined");
  client.ipc().close(false);
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(fake.connections(), 0);
}

TEST_F(HelperExecutable, CapsFeaturesFromTheServersCredentials) {
  ASSERT_TRUE(start());
  Recorder none;
  client.getCapsFeatures(&none);
  ASSERT_TRUE(waitDone(none));
  EXPECT_EQ(none.error, "Server is not cloud joined");
  EXPECT_FALSE(client.haveCloudCredsSvr());
  // The first helper is ended before the credentials are written, and a second one is started
  // after them.
  client.ipc().close(false);
  EXPECT_EQ(exitStatus(), 0);

  hostedremoteaccess::SCredentialsData data = tqSetup::test::serverCredentials();
  {
    // The store lies in the helper's configuration folder; the braces close store and credentials
    // before the helper starts.
    os::PersistentStoreFile store((home() + "/zivuzuderiz.d").c_str());
    hostedremoteaccess::CredentialsStore creds(&store, false);
    creds.write(*data.write());
  }
  ASSERT_TRUE(start());
  Recorder rec;
  client.getCapsFeatures(&rec);
  ASSERT_TRUE(waitDone(rec));
  EXPECT_EQ(rec.error, "");
  // The features are those of the test credentials written above.
  EXPECT_EQ(rec.features, (std::set<std::string>{"ALPHA", "SYSTEM_AUTH", "zeta"}));
  EXPECT_TRUE(client.haveCloudCredsSvr());
}

TEST_F(HelperExecutable, SettingsReachTheFileAndTheServerReloads) {
  // Captures log records so the test can later look for what the helper logged and reached the
  // wizard.
  testsupport::LogCapture log("capadmin", "Admin", 200);
  ASSERT_TRUE(start());
  std::map<std::string, std::string> settings = {
      {"Password", "0123abcdsecret"}, {"Authentication", "PloxaAuth"}, {"EnableAutoUpdateChecks", "1"}};
  Recorder noServer;
  // No control-channel server listens yet; the settings are still written and no error comes back.
  client.svrSettings(settings, &noServer);
  ASSERT_TRUE(waitDone(noServer));
  EXPECT_EQ(noServer.error, "");
  // Each setting must appear as a name=value line in the server's settings file in the helper's
  // configuration folder.
  std::string file = readFile(home() + "/zivuzuderiz");
  for (const char* line : {"Password=0123abcdsecret", "Authentication=PloxaAuth", "EnableAutoUpdateChecks=1"})
    EXPECT_NE(file.find(line), std::string::npos) << line << " in " << file;

  testsupport::CtrlCommsServer::Options options;
  // The control channel's socket path in the bound service folder; a server listening here
  // receives the helper's reload.
  options.path = tmp.file("svc/zivuzuderiz.CtrlComms.0");
  testsupport::CtrlCommsServer server(options);
  ASSERT_EQ(server.error(), "");
  Recorder withServer;
  client.svrSettings({{"EnableAnalytics", "0"}}, &withServer);
  ASSERT_TRUE(waitDone(withServer));
  EXPECT_EQ(withServer.error, "");
  EXPECT_TRUE(server.waitFor("reload"));
  EXPECT_NE(readFile(home() + "/zivuzuderiz").find("EnableAnalytics=0"), std::string::npos);

  // The helper's log records reached the wizard, without the password.
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !log.find("Admin", "Set 'Password'").empty(); }, 30));
  for (const std::string& text : log.texts()) EXPECT_EQ(text.find("0123abcdsecret"), std::string::npos) << text;
}

TEST_F(HelperExecutable, OnlyTheSettingsPagesNamesAreWritten) {
  testsupport::CtrlCommsServer::Options options;
  options.path = tmp.file("svc/zivuzuderiz.CtrlComms.0");
  testsupport::CtrlCommsServer server(options);
  ASSERT_EQ(server.error(), "");
  ASSERT_TRUE(start());
  // Each case pairs the settings sent with the one error the helper answers. Names are matched
  // exactly, case and empty name included.
  struct Case {
    std::map<std::string, std::string> settings;
    std::string error;
  } cases[] = {
      {{{"LogDir", "/etc"}}, "Setting not allowed: LogDir"},
      {{{"Log", "*:file:100"}}, "Setting not allowed: Log"},
      {{{"Password", "x"}, {"QueryConnect", "0"}}, "Setting not allowed: QueryConnect"},
      {{{"password", "x"}}, "Setting not allowed: password"},
      {{{"", "x"}}, "Setting not allowed: "},
  };
  for (const Case& c : cases) {
    Recorder rec;
    client.svrSettings(c.settings, &rec);
    ASSERT_TRUE(waitDone(rec));
    EXPECT_EQ(rec.error, c.error);
  }
  // No case wrote anything: even the allowed Password in the mixed case left no settings file.
  EXPECT_NE(access((home() + "/zivuzuderiz").c_str(), F_OK), 0);
  // No refused request reached the listening server as a reload.
  for (const auto& message : server.received(500)) EXPECT_NE(message.name, "reload");
}

// A socket at the control channel's path that listens as user and never
// accepts, its queue full.
struct NonAcceptingSocket {
  // A listening socket takes its peer credentials when listen is called, so listening under user's
  // ids makes the helper see that user as the peer, though root bound the path.
  NonAcceptingSocket(const std::string& path, uid_t user) {
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    listener.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    asUser(user, [&] { EXPECT_EQ(listen(listener.get(), 0), 0); });
    // The nonblocking connection takes the one place a backlog of 0 leaves, so the queue is full
    // and nothing accepts.
    filler.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    EXPECT_EQ(connect(filler.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    unlinkPath = path;
  }
  // Removing the socket file lets the next case bind the same path.
  ~NonAcceptingSocket() { unlink(unlinkPath.c_str()); }
  plat::UniqueFd listener, filler;
  std::string unlinkPath;
};

TEST_F(HelperExecutable, NoControlSocketPeerGetsReloadUnlessRootsNorHoldsTheHelper) {
  // Another user made the channel's folder first.
  ASSERT_EQ(chmod(tmp.path().c_str(), 0711), 0);
  // The service folder is given to the wizard's user, as though that user had made it first.
  ASSERT_EQ(chown(tmp.file("svc").c_str(), kUser, kUser), 0);
  std::string path = tmp.file("svc/zivuzuderiz.CtrlComms.0");
  ASSERT_TRUE(start());
  struct Case {
    const char* peer;
    long long uid;
    bool answer;
  } cases[] = {{"another user's answering server", kUser, true},
               {"another user's socket that never accepts", kUser, false},
               {"root's silent server", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peer);
    std::unique_ptr<testsupport::CtrlCommsServer> server;
    std::unique_ptr<NonAcceptingSocket> socket;
    // Answering peers and the negative uid use a CtrlCommsServer; the user's socket that never
    // accepts uses NonAcceptingSocket.
    if (c.answer || c.uid < 0) {
      testsupport::CtrlCommsServer::Options options;
      options.path = path;
      options.uid = c.uid;
      options.answer = c.answer;
      server.reset(new testsupport::CtrlCommsServer(options));
      ASSERT_EQ(server->error(), "");
    } else {
      socket.reset(new NonAcceptingSocket(path, uid_t(c.uid)));
    }
    // The helper answers: a silent peer costs it the channel's time-out
    // (measured in the client's own test), never the helper itself.
    Recorder rec;
    client.svrSettings({{"EnableAnalytics", "1"}}, &rec);
    ASSERT_TRUE(waitDone(rec));
    // The settings request succeeds in every case: trouble on the channel is not returned to the
    // client.
    EXPECT_EQ(rec.error, "");
    if (server) {
      // Where a server exists, none of the messages it received is a reload.
      for (const auto& message : server->received(500)) EXPECT_NE(message.name, "reload");
    }
  }
}

}  // namespace

namespace {

// Collects each copy reply's text in arrival order; the tests read an empty text as a finished
// copy and any other as a refusal.
struct CopyAppReply : io::MsgIpc::Reader {
  bool handleMessage(const char*, rdr::InStream& body, io::MsgIpc&) override {
    replies.push_back(proto::readCopyAppResponse(body));
    return true;
  }
  std::vector<std::string> replies;
};

TEST_F(HelperExecutable, CopyAppLeavesOnlyARootOwnedViewerThatOnlyRootMayChange) {
  std::string image = tmp.file("image");
  plat::mkDirRecursive((image + "/Ploxa Viewer.app/Contents/MacOS").c_str(), false);
  std::string tool = image + "/Ploxa Viewer.app/Contents/MacOS/tool";
  writeFile(tool, "binary");
  // The tool is owned by another id and carries the set-user-id and set-group-id bits, so the test
  // can see the copy drops both.
  ASSERT_EQ(chown(tool.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(tool.c_str(), 06755), 0);
  // What the image made writable for everyone.
  std::string open = image + "/Ploxa Viewer.app/Contents/Resources";
  plat::mkDir(open.c_str(), false);
  writeFile(open + "/strings", "text");
  ASSERT_EQ(chmod((open + "/strings").c_str(), 0666), 0);
  // Resources is sticky and writable by all and Contents is group-writable, so the copy's modes
  // can be checked against these.
  ASSERT_EQ(chmod(open.c_str(), 01777), 0);
  ASSERT_EQ(chmod((image + "/Ploxa Viewer.app/Contents").c_str(), 0775), 0);
  // The rest as an image has it, whatever the caller's umask.
  for (const char* folder : {"/Ploxa Viewer.app", "/Ploxa Viewer.app/Contents/MacOS"})
    ASSERT_EQ(chmod((image + folder).c_str(), 0755), 0);
  // A bundle of the same name in the user's folder, a source the helper must refuse.
  plat::mkDirRecursive(tmp.file("user/Ploxa Viewer.app").c_str(), false);
  plat::mkDir(tmp.file("apps").c_str(), false);
  root.bind("/Volumes/Ploxa Viewer", image);
  // The image appears at a volume path inside the namespace, and Applications is a test folder the
  // test can inspect.
  root.bind("/Applications", tmp.file("apps"));
  ASSERT_TRUE(start());
  CopyAppReply reply;
  // The test writes copy requests by hand and reads their replies through this reader.
  client.ipc().addReader(proto::CopyAppResponse, &reply);

  // Names that climb out or hold a slash, a source outside the volumes, and a volume path that
  // climbs out through .. must each be refused.
  struct Case {
    const char* source;
    const char* name;
  } refused[] = {
      {"/Volumes/Ploxa Viewer", "../x.app"},
      {"/Volumes/Ploxa Viewer", "a/b.app"},
      {"/Users/tester", "Ploxa Viewer.app"},
      {"/Volumes/../Users/tester", "Ploxa Viewer.app"},
  };
  size_t n = 0;
  for (const Case& c : refused) {
    rdr::OutStreamV4& out = client.ipc().writeMsg(proto::CopyApp);
    proto::writeCopyApp(out, c.source, c.name);
    out.endMsg(true);
    // n counts the replies seen so far; each wait is for the next one.
    ASSERT_TRUE(testsupport::runUntil(manager, [&] { return reply.replies.size() > n; }, 60));
    EXPECT_NE(reply.replies[n++], "") << c.source << " " << c.name;
  }
  EXPECT_TRUE(plat::isDir(tmp.file("apps").c_str()));
  // After the refusals the Applications folder still exists and is empty: ls -A prints nothing.
  EXPECT_EQ(testsupport::runCommand("ls -A " + tmp.file("apps")), "");

  rdr::OutStreamV4& out = client.ipc().writeMsg(proto::CopyApp);
  proto::writeCopyApp(out, "/Volumes/Ploxa Viewer", "Ploxa Viewer.app");
  out.endMsg(true);
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return reply.replies.size() > n; }, 60));
  EXPECT_EQ(reply.replies[n], "");
  struct Installed {
    const char* path;
    mode_t mode;
  } installed[] = {{"", 0755},
                   {"/Contents", 0755},
                   {"/Contents/MacOS/tool", 0755},
                   {"/Contents/Resources", 01755},
                   {"/Contents/Resources/strings", 0644}};
  // Every installed entry is root:root, with 06755 turned to 0755, 01777 to 01755, 0666 to 0644
  // and 0775 to 0755: write only for the owner, no set-id bits, sticky bit kept.
  for (const Installed& i : installed) {
    struct stat st;
    // lstat, so a link in place of an entry is seen as a link and not followed.
    ASSERT_EQ(lstat(tmp.file(std::string("apps/Ploxa Viewer.app") + i.path).c_str(), &st), 0) << i.path;
    EXPECT_EQ(st.st_uid, 0u) << i.path;
    EXPECT_EQ(st.st_gid, 0u) << i.path;
    EXPECT_EQ(st.st_mode & 07777, i.mode) << i.path;
  }
}

}  // namespace

namespace {

std::string joinToken(AdminHelperClient& client, io::FdSelectManager& manager, const std::string& path,
                      Recorder& rec) {
  client.runCmd({"/Library/Ploxa/zivuzuderiz", "-service", "-joincloud", path}, &rec);
  EXPECT_TRUE(testsupport::runUntil(manager, [&] { return rec.done >= 1; }, 60)) << path;
  return rec.error;
}

TEST_F(HelperExecutable, TheJoinTokenIsReadWithTheWizardsRights) {
  struct File {
    const char* name;
    uid_t owner;
    mode_t mode;
  } files[] = {{"token", kUser, 0600}, {"rootonly", 0, 0600}, {"others", kOther, 0600}};
  for (const File& f : files) {
    writeFile(tmp.file(std::string("user/") + f.name), std::string(f.name) + "-content");
    ASSERT_EQ(chown(tmp.file(std::string("user/") + f.name).c_str(), f.owner, f.owner), 0);
    ASSERT_EQ(chmod(tmp.file(std::string("user/") + f.name).c_str(), f.mode), 0);
  }
  // Relative links in the user's folder: one to the user's own file, one to root's.
  ASSERT_EQ(symlink("token", tmp.file("user/link").c_str()), 0);
  ASSERT_EQ(symlink("rootonly", tmp.file("user/rootlink").c_str()), 0);
  plat::mkDir(tmp.file("user/closed").c_str(), false);
  writeFile(tmp.file("user/closed/token"), "closed-content");
  // closed was made by root, so 0700 keeps the wizard's user from passing through it to the token.
  ASSERT_EQ(chmod(tmp.file("user/closed").c_str(), 0700), 0);

  // Builds the text the helper reports when an open as uid fails; with EACCES (13) and uid 60000
  // it reads "[System-13] open(path) as uid 60000: Permission denied (13)".
  auto denied = [](const std::string& path, uid_t uid, int error, const char* text) {
    return "[System" + std::to_string(-error) + "] open(" + path + ") as uid " + std::to_string(uid) + ": " +
           text + " (" + std::to_string(error) + ")";
  };
  struct Case {
    uid_t peer;
    std::string path, error, content;
  } cases[] = {
      {kUser, "/Users/tester/token", "", "token-content"},
      {kUser, "/Users/tester/rootonly", denied("/Users/tester/rootonly", kUser, EACCES, "Permission denied"), ""},
      {kUser, "/Users/tester/others", denied("/Users/tester/others", kUser, EACCES, "Permission denied"), ""},
      {kUser, "/Users/tester/closed/token", denied("/Users/tester/closed/token", kUser, EACCES, "Permission denied"), ""},
      {kUser, "/Users/tester/link", denied("/Users/tester/link", kUser, ELOOP, "Too many levels of symbolic links"), ""},
      // A wizard started through sudo is root: root's rights, still no link.
      {0, "/Users/tester/rootonly", "", "rootonly-content"},
      {0, "/Users/tester/rootlink", denied("/Users/tester/rootlink", 0, ELOOP, "Too many levels of symbolic links"), ""},
  };
  // A helper is started again only when the case's peer differs from the running one, so the
  // pipe's credentials match each case; uid_t(-1) forces the first start.
  uid_t running = uid_t(-1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " for uid " + std::to_string(c.peer));
    if (c.peer != running) {
      if (process) {
        client.ipc().close(false);
        ASSERT_EQ(exitStatus(), 0);
      }
      ASSERT_TRUE(start(c.peer));
      running = c.peer;
    }
    Recorder rec;
    EXPECT_EQ(joinToken(client, manager, c.path, rec), c.error);
    // The server got a private copy of root's, never the named file.
    std::string shown = c.error.empty() ? "0 600\n" + c.content + "\n" : "";
    // On success the output begins with "0 600" and the content, so the command got a root-owned
    // 0600 copy; on a refusal nothing ran and there is no output.
    EXPECT_EQ(c.error.empty() ? rec.output.substr(0, shown.size()) : rec.output, shown);
  }
}

}  // namespace

namespace {

// The user's own volume folder, whose bundle the user swaps with a link to
// a folder of its own, over and over, while root copies: root installs the
// real bundle or refuses, never the link nor anything of the link's.
TEST_F(HelperExecutable, CopyAppNeverInstallsWhatALinkSwappedInLeadsTo) {
  std::string volume = tmp.file("volume");
  plat::mkDirRecursive((volume + "/Ploxa Viewer.app/Contents").c_str(), false);
  writeFile(volume + "/Ploxa Viewer.app/Contents/Info.plist", "the viewer");
  plat::mkDirRecursive(tmp.file("user/mine.app/Contents").c_str(), false);
  writeFile(tmp.file("user/mine.app/Contents/Info.plist"), "the user's");
  // swap is an absolute link into the user's folder; renameat2 with RENAME_EXCHANGE trades it with
  // the bundle's name in one step.
  ASSERT_EQ(symlink("/Users/tester/mine.app", (volume + "/swap").c_str()), 0);
  // -h changes the link itself; with the volume and the user folder all the user's, the child
  // below may rename inside them.
  ASSERT_EQ(testsupport::runCommand("chown -R -h 60000:60000 '" + volume + "' '" + tmp.file("user") + "'"), "");
  plat::mkDir(tmp.file("apps").c_str(), false);
  root.bind("/Volumes/Mine", volume);
  root.bind("/Applications", tmp.file("apps"));
  ASSERT_TRUE(start(kUser));
  CopyAppReply reply;
  client.ipc().addReader(proto::CopyAppResponse, &reply);

  // The child takes the wizard's ids and swaps without pause until it is killed; _exit keeps it
  // from running the test's cleanup.
  pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    if (chdir(volume.c_str()) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0) _exit(1);
    for (;;) renameat2(AT_FDCWD, "Ploxa Viewer.app", AT_FDCWD, "swap", RENAME_EXCHANGE);
  }
  for (int i = 0; i < 30; i++) {
    rdr::OutStreamV4& out = client.ipc().writeMsg(proto::CopyApp);
    proto::writeCopyApp(out, "/Volumes/Mine", "Ploxa Viewer.app");
    out.endMsg(true);
    // The wait is for round i's reply; its text is not checked, since a refusal is allowed.
    ASSERT_TRUE(testsupport::runUntil(manager, [&] { return reply.replies.size() > size_t(i); }, 60));
    struct stat st;
    std::string app = tmp.file("apps/Ploxa Viewer.app");
    // A round may leave nothing installed; whatever is there must be a real folder holding the
    // volume's file, never the link or what it leads to.
    if (lstat(app.c_str(), &st) != 0) continue;
    ASSERT_TRUE(S_ISDIR(st.st_mode)) << "round " << i << ": not a folder";
    EXPECT_EQ(readFile(app + "/Contents/Info.plist"), "the viewer") << "round " << i;
  }
  // The child never ends by itself, so it is killed and then reaped.
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
}

// The helper runs, and runs its commands, with its own environment: what
// the wizard's environment names (GNUstep's configuration among it) never
// steers root.
TEST_F(HelperExecutable, TheHelpersEnvironmentIsItsOwn) {
  // A GNUstep configuration the caller's environment points at; the last check looks for the
  // defaults folder it names.
  writeFile(tmp.file("user/GNUstep.conf"), "GNUSTEP_USER_DEFAULTS_DIR=/Users/tester/defaults\n"
                                           "GNUSTEP_USER_CONFIG_FILE=/Users/tester/user.conf\n");
  writeFile(tmp.file("user/token"), "t");
  ASSERT_EQ(chown(tmp.file("user/token").c_str(), kUser, kUser), 0);
  // The caller's environment, added to the helper's at its start.
  ASSERT_TRUE(start(kUser, {{"GNUSTEP_CONFIG_FILE", "/Users/tester/GNUstep.conf"},
                            {"HOME", "/Users/tester"},
                            {"PATH", "/Users/tester:/usr/bin:/bin"},
                            {"CALLERS_OWN", "1"},
                            {"LANG", "de_DE.UTF-8"},
                            {"LC_MESSAGES", "/Users/tester/locale"}}));
  Recorder rec;
  ASSERT_EQ(joinToken(client, manager, "/Users/tester/token", rec), "");
  // The environment listing follows the token's content, "t" and a newline, which comes after the
  // owner and mode line.
  std::string env = rec.output.substr(rec.output.find("t\n") + 2);
  std::set<std::string> lines;
  for (size_t at = 0, nl; (nl = env.find('\n', at)) != std::string::npos; at = nl + 1) {
    std::string line = env.substr(at, nl - at);
    // What the command's own shell adds.
    if (line.compare(0, 4, "PWD=") != 0) lines.insert(line);
  }
  // Only HOME, LANG and PATH reach the command: root's HOME, a fixed PATH and LANG as given, while
  // LC_MESSAGES, the GNUstep variable and CALLERS_OWN are gone.
  EXPECT_EQ(lines, (std::set<std::string>{"HOME=/root", "LANG=de_DE.UTF-8", "PATH=/usr/bin:/bin:/usr/sbin:/sbin"}))
      << env;
  client.ipc().close(false);
  EXPECT_EQ(exitStatus(), 0);
  // The defaults folder named by the caller's GNUstep configuration was never made.
  EXPECT_NE(access(tmp.file("user/defaults").c_str(), F_OK), 0);
}

}  // namespace
