// The executable in its "-helper" mode, run as root in a private mount
// namespace (testsupport/PrivateRoot.h) through the pipe launch, with the
// wizard's real helper client on the pipe: stand-in tools over the system's
// tool paths, root's home and the server's control-channel folder bound to
// folders of the test. Skipped unless the tests run as root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Security/PackageSignature.h"
#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/tqSetup/AdminHelperClient.h"
#include "libs/tqSetup/HelperProtocol.h"
#include "libs/tqSetup/testdata/HelperRecorder.h"
#include "testsupport/CtrlCommsServer.h"
#include "testsupport/FakeXDisplay.h"
#include "testsupport/LogCapture.h"
#include "testsupport/LoopTest.h"
#include "testsupport/PrivateRoot.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/io/FdSelectManager.h"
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

void writeScript(const std::string& path, const std::string& body) {
  writeFile(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

using tqSetup::test::Owner;
using tqSetup::test::Recorder;

class HelperExecutable : public testing::Test {
protected:
  void SetUp() override {
    if (!testsupport::PrivateRoot::unavailable().empty())
      GTEST_SKIP() << testsupport::PrivateRoot::unavailable();
    plat::mkDirRecursive(home().c_str(), true);
    plat::mkDir(tmp.file("svc").c_str(), true);
    plat::mkDir(tmp.file("user").c_str(), false);
    plat::mkDir(tmp.file("server").c_str(), false);
    root.bind("/root/.ploxa", tmp.file("home/.ploxa"));
    root.bind("/tmp/.ploxa-ploxaservice", tmp.file("svc"));
    root.bind("/Users/tester", tmp.file("user"));
    root.bind("/Library/Ploxa", tmp.file("server"));
    writeScript(tmp.file("installer"), "yes 0123456789 | head -c 10000\nexit 0\n");
    root.bind("/usr/sbin/installer", tmp.file("installer"));
    writeScript(tmp.file("server/zivuzuderiz"),
                "echo $$ > /Users/tester/status.pid\necho status shown\nexec sleep 60\n");
  }
  void TearDown() override {
    // The status command outlives the helper by design; not the test.
    std::string pid = readPid();
    if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
    if (process) {
      client.ipc().close(false);
      exitStatus();
    }
  }

  std::string home() { return tmp.file("home/.ploxa/config.d"); }
  std::string readPid() {
    std::string path = tmp.file("user/status.pid");
    return access(path.c_str(), F_OK) == 0 ? readFile(path) : "";
  }

  // Starts the helper and connects the client; true once it is ready.
  bool start() {
    os::LaunchProcess::Config cfg;
    cfg.args = root.command({TQ_EXECUTABLE, "-helper", "-Locale=en", "0"});
    process.reset(new os::LaunchProcess(cfg));
    io::IoPtr io = process->startWithPipeIo({0, 1});
    int before = owner.ready;
    client.launched(io);
    return owner.ready == before + 1;
  }
  // The helper's exit status, waiting at most 30 s.
  // (The loop runs meanwhile: a closed connection goes away in it.)
  int exitStatus() {
    int status = -1000;
    bool ended = false;
    testsupport::runUntil(manager, [&] { return ended || (ended = process->wait(0, &status)); }, 30);
    process.reset();
    return ended ? status : -1000;
  }
  bool waitDone(Recorder& rec, int n = 1) {
    return testsupport::runUntil(manager, [&] { return rec.done >= n; }, 60);
  }

  TempDir tmp;
  testsupport::PrivateRoot root;
  io::FdSelectManager manager;
  Owner owner;
  AdminHelperClient client{&owner};
  std::unique_ptr<os::LaunchProcess> process;
};

TEST_F(HelperExecutable, InstallerOutputStreamsAndOnlyTheShapesRun) {
  std::string payload = "the server package";
  std::string trailer, error;
  std::string signer = testsupport::sourceFile("tests/package_signer/");
  ASSERT_TRUE(PackageSignatureMakeTrailer(payload.data(), payload.size(), readFile(signer + "signer.key"),
                                          readFile(signer + "signer.crt"), &trailer, &error))
      << error;
  writeFile(tmp.file("user/Ploxa Server.pkg"), payload + trailer);
  ASSERT_TRUE(start());

  Recorder rec;
  client.runCmd({"/usr/sbin/installer", "-pkg", "/Users/tester/Ploxa Server.pkg", "-target", "/"}, &rec);
  ASSERT_TRUE(waitDone(rec)) << rec.error;
  EXPECT_EQ(rec.error, "");
  EXPECT_EQ(rec.status, 0);
  ASSERT_EQ(rec.output.size(), 10000u);
  for (size_t i = 0; i < rec.output.size(); i++)
    ASSERT_EQ(rec.output[i], i % 11 == 10 ? '\n' : char('0' + i % 11)) << i;
  for (size_t chunk : rec.chunks) EXPECT_LE(chunk, 4096u);
  EXPECT_GE(rec.chunks.size(), 3u);
  EXPECT_EQ(rec.events.back(), "result");

  Recorder refused;
  client.runCmd({"/bin/sh", "-c", "echo ran > /Users/tester/marker"}, &refused);
  ASSERT_TRUE(waitDone(refused));
  EXPECT_EQ(refused.error, "Command not allowed");
  EXPECT_NE(access(tmp.file("user/marker").c_str(), F_OK), 0);

  // An unsigned package is refused before anything runs.
  writeFile(tmp.file("user/Unsigned.pkg"), payload);
  Recorder unsignedPkg;
  client.runCmd({"/usr/sbin/installer", "-pkg", "/Users/tester/Unsigned.pkg", "-target", "/"}, &unsignedPkg);
  ASSERT_TRUE(waitDone(unsignedPkg));
  EXPECT_EQ(unsignedPkg.error, "Package is not signed");
  EXPECT_EQ(unsignedPkg.output, "");
}

TEST_F(HelperExecutable, ClosingThePipeWhileACommandSleepsEndsWithZero) {
  ASSERT_TRUE(start());
  Recorder rec;
  client.runCmd({"/Library/Ploxa/zivuzuderiz", "-service", "-showexistingstatus"}, &rec);
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !rec.output.empty(); }, 60)) << rec.error;
  EXPECT_EQ(rec.output, "status shown\n");
  client.ipc().close(false);
  EXPECT_EQ(exitStatus(), 0);
  // The status command was left running.
  std::string pid = readPid();
  ASSERT_FALSE(pid.empty());
  EXPECT_EQ(kill(std::stoi(pid), 0), 0);
}

// Run from a session with a display, the helper still never connects to X.
TEST_F(HelperExecutable, NeverConnectsToX) {
  testsupport::FakeXDisplay fake;
  ASSERT_NE(fake.display(), "");
  const char* before = getenv("DISPLAY");
  std::string saved = before ? before : "";
  setenv("DISPLAY", fake.display().c_str(), 1);
  bool started = start();
  if (before)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_TRUE(started);
  Recorder rec;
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
  client.ipc().close(false);
  EXPECT_EQ(exitStatus(), 0);

  hostedremoteaccess::SCredentialsData data = tqSetup::test::serverCredentials();
  {
    os::PersistentStoreFile store((home() + "/zivuzuderiz.d").c_str());
    hostedremoteaccess::CredentialsStore creds(&store, false);
    creds.write(*data.write());
  }
  ASSERT_TRUE(start());
  Recorder rec;
  client.getCapsFeatures(&rec);
  ASSERT_TRUE(waitDone(rec));
  EXPECT_EQ(rec.error, "");
  EXPECT_EQ(rec.features, (std::set<std::string>{"ALPHA", "SYSTEM_AUTH", "zeta"}));
  EXPECT_TRUE(client.haveCloudCredsSvr());
}

TEST_F(HelperExecutable, SettingsReachTheFileAndTheServerReloads) {
  testsupport::LogCapture log("capadmin", "Admin", 200);
  ASSERT_TRUE(start());
  std::map<std::string, std::string> settings = {
      {"Password", "0123abcdsecret"}, {"Authentication", "PloxaAuth"}, {"QueryConnect", "1"}};
  Recorder noServer;
  client.svrSettings(settings, &noServer);
  ASSERT_TRUE(waitDone(noServer));
  EXPECT_EQ(noServer.error, "");
  std::string file = readFile(home() + "/zivuzuderiz");
  for (const char* line : {"Password=0123abcdsecret", "Authentication=PloxaAuth", "QueryConnect=1"})
    EXPECT_NE(file.find(line), std::string::npos) << line << " in " << file;

  testsupport::CtrlCommsServer::Options options;
  options.path = tmp.file("svc/zivuzuderiz.CtrlComms.0");
  testsupport::CtrlCommsServer server(options);
  ASSERT_EQ(server.error(), "");
  Recorder withServer;
  client.svrSettings({{"QueryConnect", "0"}}, &withServer);
  ASSERT_TRUE(waitDone(withServer));
  EXPECT_EQ(withServer.error, "");
  EXPECT_TRUE(server.waitFor("reload"));
  EXPECT_NE(readFile(home() + "/zivuzuderiz").find("QueryConnect=0"), std::string::npos);

  // The helper's log records reached the wizard, without the password.
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !log.find("Admin", "Set 'Password'").empty(); }, 30));
  for (const std::string& text : log.texts()) EXPECT_EQ(text.find("0123abcdsecret"), std::string::npos) << text;
}

}  // namespace

namespace {

struct CopyAppReply : io::MsgIpc::Reader {
  bool handleMessage(const char*, rdr::InStream& body, io::MsgIpc&) override {
    replies.push_back(proto::readCopyAppResponse(body));
    return true;
  }
  std::vector<std::string> replies;
};

TEST_F(HelperExecutable, CopyAppLeavesOnlyARootOwnedViewerWithoutSetIdBits) {
  std::string image = tmp.file("image");
  plat::mkDirRecursive((image + "/Ploxa Viewer.app/Contents/MacOS").c_str(), false);
  std::string tool = image + "/Ploxa Viewer.app/Contents/MacOS/tool";
  writeFile(tool, "binary");
  ASSERT_EQ(chown(tool.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(tool.c_str(), 06755), 0);
  plat::mkDirRecursive(tmp.file("user/Ploxa Viewer.app").c_str(), false);
  plat::mkDir(tmp.file("apps").c_str(), false);
  root.bind("/Volumes/Ploxa Viewer", image);
  root.bind("/Applications", tmp.file("apps"));
  ASSERT_TRUE(start());
  CopyAppReply reply;
  client.ipc().addReader(proto::CopyAppResponse, &reply);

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
    ASSERT_TRUE(testsupport::runUntil(manager, [&] { return reply.replies.size() > n; }, 60));
    EXPECT_NE(reply.replies[n++], "") << c.source << " " << c.name;
  }
  EXPECT_TRUE(plat::isDir(tmp.file("apps").c_str()));
  EXPECT_EQ(testsupport::runCommand("ls -A " + tmp.file("apps")), "");

  rdr::OutStreamV4& out = client.ipc().writeMsg(proto::CopyApp);
  proto::writeCopyApp(out, "/Volumes/Ploxa Viewer", "Ploxa Viewer.app");
  out.endMsg(true);
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return reply.replies.size() > n; }, 60));
  EXPECT_EQ(reply.replies[n], "");
  struct stat st;
  ASSERT_EQ(lstat(tmp.file("apps/Ploxa Viewer.app/Contents/MacOS/tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(lstat(tmp.file("apps/Ploxa Viewer.app").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
}

}  // namespace
