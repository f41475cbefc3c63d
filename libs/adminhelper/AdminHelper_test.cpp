// The privileged helper over a socket pair, with the wizard's real helper
// client on the other end: commands are stand-in scripts put in the
// places of the system's tools (ScopedSystemNames), packages are signed
// with the committed test signer.
#include "libs/adminhelper/AdminHelper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Security/PackageSignature.h"
#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/adminhelper/AdminHelperClient.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "libs/adminhelper/SystemNames.h"
#include "libs/adminhelper/testdata/HelperRecorder.h"
#include "testsupport/LogCapture.h"
#include "testsupport/LoggedValueCases.h"
#include "testsupport/LoopTest.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SecretName.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/rdr/FileConfig.h"
#include "tqcore/base/rdr/OutStreamV4.h"
#include "tqcore/base/tqutil/StorePath.h"

namespace {

namespace proto = tqSetup::helperProtocol;
using tqSetup::AdminHelper;
using tqSetup::AdminHelperClient;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using testsupport::writeScript;

// Appends a trailer made with the committed test signer's key and certificate. The helper checks
// it against the built-in signer root, and the payload stays at the front.
std::string signedPackage(const std::string& payload) {
  std::string trailer, error;
  std::string dir = testsupport::sourceFile("tests/package_signer/");
  EXPECT_TRUE(PackageSignatureMakeTrailer(payload.data(), payload.size(), readFile(dir + "signer.key"),
                                          readFile(dir + "signer.crt"), &trailer, &error))
      << error;
  return payload + trailer;
}

// An empty built-in root means no signer root is present, and then every package is refused alike.
bool haveTestRoot() { return PackageSignatureBuiltInRoot()[0] != 0; }

// A package check's answer: without a signer root built in every package
// is refused alike.
std::string withRoot(const char* reason) { return haveTestRoot() ? reason : "No package signer root is built in"; }

using tqSetup::test::Owner;
using tqSetup::test::RawClient;
using tqSetup::test::Recorder;

// "RunCmdResult" as it comes over the wire.
struct RawResult : io::MsgIpc::Reader {
  // Counts raw RunCmdResult replies, so a test can show that none came for a request the client
  // itself never made.
  bool handleMessage(const char*, rdr::InStream& body, io::MsgIpc&) override {
    result = proto::readRunCmdResult(body);
    n++;
    return true;
  }
  proto::CmdResult result;
  int n = 0;
};

class HelperTest : public testing::Test {
protected:
  // Builds a private tree with Volumes, Applications and server folders and points the helper's
  // system names at it for the fixture's life. AppInfo takes the helper's identity, with a user
  // configuration folder under the temporary home, so stores are written there.
  HelperTest() {
    plat::mkDir((tmp.path() + "/Volumes").c_str(), false);
    plat::mkDir((tmp.path() + "/Applications").c_str(), false);
    plat::mkDir((tmp.path() + "/server").c_str(), false);
    installer = tmp.file("installer");
    volumes = tmp.path() + "/Volumes/";
    applications = tmp.path() + "/Applications";
    serverDir = tmp.file("server");
    names = {installer.c_str(), "/bin/false", "/bin/cp", "/bin/false", applications.c_str(),
             volumes.c_str(), serverDir.c_str(), "admin"};
    scoped.reset(new tqSetup::ScopedSystemNames(names));
    os::AppInfo::set("ploxaconnectsetup_helper", "Tessaly", "ploxa", "tqSetup_setupapp_name_r", nullptr);
    os::AppInfo::setUserConfigDir(tmp.file("home/.ploxa").c_str());
    // Whatever runs writes this marker: a refused command leaves none.
    writeScript(installer, "echo ran > " + tmp.file("ran") + "\nprintf '%s\\n' \"$2\"\ncat \"$2\"\n"
                           "yes 0123456789 | head -c 10000\nexit 3\n");
    // The server script echoes its arguments, prints the token file on -joincloud and sleeps on
    // -showexistingstatus, so that command stays running until cancelled.
    writeScript(serverDir + "/zivuzuderiz",
                "echo ran > " + tmp.file("ran") + "\necho \"$@\"\n[ \"$2\" = -joincloud ] && cat \"$3\"\n"
                "[ \"$2\" = -showexistingstatus ] && exec sleep 30\nexit 0\n");
  }
  ~HelperTest() override {
    // The helper and the channel go first, while the configuration folder they use still exists.
    stop();
    os::AppInfo::setUserConfigDir(nullptr);
  }

  // Joins the helper and the client by a socket pair. rec also reads CopyAppResponse directly, so
  // CopyApp requests written by hand still have their reply recorded.
  void start() {
    int fds[2];
    os::makeSocketPair(fds);
    helper.reset(new AdminHelper(new io::FdIo(fds[0])));
    client.ipc().accept(new io::FdIo(fds[1]));
    client.ipc().addReader(proto::CopyAppResponse, &rec);
  }
  void stop() {
    helper.reset();
    client.ipc().close(false);
  }
  // rec.done counts replies since the last reset, so n waits for the n-th reply.
  bool waitDone(int n = 1) {
    return testsupport::runUntil(manager, [&] { return rec.done >= n; }, 30);
  }
  // Writes a request whose body the test makes itself.
  void sendRaw(const char* name, const std::function<void(rdr::OutStream&)>& body) {
    rdr::OutStreamV4& out = client.ipc().writeMsg(name);
    body(out);
    out.endMsg(true);
  }
  std::string pkgFile(const std::string& content, const char* name = "Ploxa Server.pkg") {
    writeFile(tmp.file(name), content);
    return tmp.file(name);
  }
  std::vector<std::string> installCmd(const std::string& pkg) { return {installer, "-pkg", pkg, "-target", "/"}; }
  // The marker written by the scripts: present only if a script actually ran.
  bool ran() { return access(tmp.file("ran").c_str(), F_OK) == 0; }

  TempDir tmp;
  std::string installer, volumes, applications, serverDir;
  tqSetup::SystemNames names;
  std::unique_ptr<tqSetup::ScopedSystemNames> scoped;
  io::FdSelectManager manager;
  Owner owner;
  RawClient client{&owner};
  Recorder rec;
  std::unique_ptr<AdminHelper> helper;
};

TEST_F(HelperTest, InstallerOutputArrivesWholeInChunksBeforeTheResult) {
  if (!haveTestRoot()) GTEST_SKIP() << "no package signer root built in";
  std::string payload = "package payload\n";
  std::string pkg = pkgFile(signedPackage(payload));
  start();
  client.runCmd(installCmd(pkg), &rec);
  // The status 3 is the installer script's own exit code.
  ASSERT_TRUE(waitDone()) << rec.error;
  EXPECT_EQ(rec.error, "");
  EXPECT_EQ(rec.status, 3);
  // The installer ran on a root-owned copy holding only the signed bytes.
  size_t nl = rec.output.find('\n');
  ASSERT_NE(nl, std::string::npos);
  std::string copy = rec.output.substr(0, nl);
  EXPECT_NE(copy, pkg);
  EXPECT_EQ(plat::pathBaseName(copy.c_str()).str(), std::string("Ploxa Server.pkg"));
  std::string rest = rec.output.substr(nl + 1);
  // Only the signed payload was copied, without the trailer: the payload followed by the 10000
  // generated bytes.
  ASSERT_EQ(rest.size(), payload.size() + 10000) << rest.substr(0, 300);
  EXPECT_EQ(rest.substr(0, payload.size()), payload);
  for (size_t i = payload.size(); i < rest.size(); i++)
    ASSERT_EQ(rest[i], (i - payload.size()) % 11 == 10 ? '\n' : char('0' + (i - payload.size()) % 11)) << i;
  for (size_t chunk : rec.chunks) EXPECT_LE(chunk, proto::MaxOutputChunk);
  // The output was relayed in several messages, none larger than the protocol's chunk limit.
  EXPECT_GE(rec.chunks.size(), 3u);
  EXPECT_EQ(rec.events.back(), "result");
  EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "result"), 1);
  // The same output in lines, the last one without its end too, all
  // before the result.
  std::vector<std::string> lines;
  // Splits the output at '\n'. The trailing "0", which has no end, is kept as the last line and
  // must arrive as a line before the result.
  for (size_t start = 0, end; start < rec.output.size(); start = end + 1) {
    end = std::min(rec.output.find('\n', start), rec.output.size());
    lines.push_back(rec.output.substr(start, end - start));
  }
  EXPECT_EQ(lines, rec.lines);
  // The copy and its folder went with the command.
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
  EXPECT_NE(access(plat::pathDirName(copy.c_str()).str(), F_OK), 0);

  // Behind "/bin/echo" the same shape runs echo.
  rec.reset();
  std::vector<std::string> dry = installCmd(pkg);
  // Put in front of the installer shape, "/bin/echo" runs echo instead: the output begins with the
  // installer's path and " -pkg", and no marker is written.
  dry.insert(dry.begin(), "/bin/echo");
  unlink(tmp.file("ran").c_str());
  client.runCmd(dry, &rec);
  ASSERT_TRUE(waitDone());
  EXPECT_EQ(rec.status, 0);
  EXPECT_EQ(rec.output.substr(0, installer.size() + 5), installer + " -pkg");
  EXPECT_FALSE(ran());
}

TEST_F(HelperTest, CommandsOutsideTheShapesAndBadPackagesRunNothing) {
  // The good package is signed only when a signer root is built in; otherwise it is refused like
  // the others.
  std::string good = haveTestRoot() ? signedPackage("payload") : "payload";
  std::string unsignedPkg = pkgFile("payload", "unsigned.pkg");
  std::string tampered = good;
  // Changing the first byte keeps a trailer, but the signature no longer matches the bytes.
  tampered[0] = 'P';
  std::string tamperedPkg = pkgFile(tampered, "tampered.pkg");
  std::string goodPkg = pkgFile(good, "good.pkg");
  // A link to the good package must not be followed: opening it fails, and the error shows in the
  // System-40 form below.
  symlink(goodPkg.c_str(), tmp.file("link.pkg").c_str());
  mkfifo(tmp.file("fifo.pkg").c_str(), 0600);
  std::string server = serverDir + "/zivuzuderiz";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"/bin/sh", "-c", "echo ran > " + tmp.file("ran")}, "Command not allowed"},
      {{installer, "-pkg", goodPkg, "-target", "/tmp"}, "Command not allowed"},
      {{installer, "-pkg", goodPkg, "-target", "/", "-verbose"}, "Command not allowed"},
      {{installer, "-pkg", tmp.file("x.dmg"), "-target", "/"}, "Command not allowed"},
      {{"/bin/sh", installer, "-pkg", goodPkg, "-target", "/"}, "Command not allowed"},
      {{server, "-service", "-joincloud"}, "Command not allowed"},
      {{server, "-service", "-stop"}, "Command not allowed"},
      {{tmp.file("zivuzuderiz"), "-service", "-showexistingstatus"}, "Command not allowed"},
      {installCmd(unsignedPkg), withRoot("Package is not signed")},
      {installCmd(tamperedPkg), withRoot("Package signature does not match")},
      {installCmd(tmp.file("link.pkg")), "[System-40] open(" + tmp.file("link.pkg") + ") as uid " + std::to_string(geteuid()) + ": Too many levels of symbolic links (40)"},
      {installCmd(tmp.file("fifo.pkg")), "Not a regular file: " + tmp.file("fifo.pkg")},
      {{server, "-service", "-joincloud", tmp.path()}, "Not a regular file: " + tmp.path()},
  };
  // Every refused case answers with status 0, no output and the error, and the marker check
  // afterwards shows nothing ran.
  start();
  for (const Case& c : cases) {
    rec.reset();
    client.runCmd(c.args, &rec);
    ASSERT_TRUE(waitDone()) << c.args[0];
    EXPECT_EQ(rec.error, c.error) << c.args[0] << " " << c.args.back();
    EXPECT_EQ(rec.status, 0);
    EXPECT_EQ(rec.output, "");
  }
  EXPECT_FALSE(ran());
}

TEST_F(HelperTest, TheJoinTokenIsCopiedAndACancelledCommandAnswersNothing) {
  writeFile(tmp.file("svrToken"), "secret-token");
  std::string server = serverDir + "/zivuzuderiz";
  start();
  client.runCmd({server, "-service", "-joincloud", tmp.file("svrToken")}, &rec);
  ASSERT_TRUE(waitDone());
  EXPECT_EQ(rec.status, 0);
  EXPECT_NE(rec.output.find("-service -joincloud "), std::string::npos) << rec.output;
  // The server got a copy of the token file rather than the caller's path, yet it could still read
  // the token from it.
  EXPECT_EQ(rec.output.find(tmp.file("svrToken")), std::string::npos) << rec.output;
  EXPECT_NE(rec.output.find("secret-token"), std::string::npos);

  // The status command sleeps; after a cancel nothing more comes of it.
  client.ipc().removeReader(proto::RunCmdResult);
  RawResult raw;
  client.ipc().addReader(proto::RunCmdResult, &raw);
  sendRaw(proto::RunCmd, [&](rdr::OutStream& out) { proto::writeRunCmd(out, {server, "-service", "-showexistingstatus"}); });
  // Gives the helper time to start the sleeping status command before the cancel.
  testsupport::runFor(manager, 200);
  client.cancel();
  rec.reset();
  client.getCapsFeatures(&rec);
  ASSERT_TRUE(waitDone());
  // The features reply came after the cancel. Running the loop a while longer gives a late result
  // every chance to show up in raw.n.
  testsupport::runFor(manager, 200);
  EXPECT_EQ(raw.n, 0);
  // Restores the client's own reader for results.
  client.ipc().addReader(proto::RunCmdResult, &client);

  // The helper is idle again.
  Recorder third;
  // The helper is idle again: a new command is accepted and answered without an error.
  client.runCmd({server, "-service", "-joincloud", tmp.file("svrToken")}, &third);
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return third.done == 1; }, 30));
  EXPECT_EQ(third.error, "");
}

TEST_F(HelperTest, ASecondCommandWhileOneRunsIsRefused) {
  std::string server = serverDir + "/zivuzuderiz";
  start();
  client.runCmd({server, "-service", "-showexistingstatus"}, &rec);
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !rec.output.empty(); }, 30));
  // Written by hand: the client itself allows one at a time.
  sendRaw(proto::RunCmd, [&](rdr::OutStream& out) { proto::writeRunCmd(out, {server, "-service", "-showexistingstatus"}); });
  ASSERT_TRUE(waitDone());
  EXPECT_EQ(rec.error, "A command is already running");
  // Stops the still sleeping status command.
  client.cancel();
}

TEST_F(HelperTest, RequestsOverTheLimitsAreAnsweredWithTheirError) {
  start();
  std::string longArg(proto::MaxRunCmdArgLength + 1, 'a');
  std::string longValue(proto::MaxSettingLength + 1, 'v');
  client.runCmd({"/bin/true"}, &rec);  // takes the reply slot
  ASSERT_TRUE(waitDone());
  rec.reset();
  // The client's own writers refuse these; the bodies are made by hand.
  client.ipc().removeReader(proto::RunCmdResult);
  RawResult raw;
  client.ipc().addReader(proto::RunCmdResult, &raw);
  // One argument one byte over the limit: the helper answers not started, with the length error,
  // and stays connected.
  sendRaw(proto::RunCmd, [&](rdr::OutStream& out) {
    out.writeU8(1);
    out.writeString(longArg.c_str());
  });
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return raw.n == 1; }, 30));
  EXPECT_FALSE(raw.result.started);
  EXPECT_STREQ(raw.result.error.str(), "String exceeds maximum length");

  // A value one byte over the limit; the SvrSettings reply that follows carries the length error
  // as an exception name plus message.
  sendRaw(proto::SvrSettings, [&](rdr::OutStream& out) {
    out.writeU16(1);
    out.writeString("Name");
    out.writeString(longValue.c_str());
  });
  // The client takes the first reply, the one to the bad request, as its own.
  client.svrSettings({{"a", "b"}}, &rec);
  ASSERT_TRUE(waitDone());
  EXPECT_EQ(rec.error, "[StringTooLongException] String exceeds maximum length");
  // A source folder over the limit; the reply arrives through rec as the second CopyAppResponse,
  // hence waitDone(2).
  sendRaw(proto::CopyApp, [&](rdr::OutStream& out) {
    out.writeString(longArg.c_str());
    out.writeString("Ploxa Viewer.app");
  });
  ASSERT_TRUE(waitDone(2));
  EXPECT_EQ(rec.copyAppResponse, "String exceeds maximum length");
  // None of these requests closed the channel.
  EXPECT_TRUE(client.ipc().isConnected());
}

TEST_F(HelperTest, CapsFeaturesComeFromTheServersCredentials) {
  start();
  client.getCapsFeatures(&rec);
  ASSERT_TRUE(waitDone());
  // With no stored server credentials there are no features, and the helper announced no
  // credentials at start.
  EXPECT_EQ(rec.error, "Server is not cloud joined");
  EXPECT_TRUE(rec.features.empty());
  EXPECT_FALSE(client.haveCloudCredsSvr());
  stop();

  // Writes the server's credentials into the server product's store. The store object's scope ends
  // before the helper is started again.
  hostedremoteaccess::SCredentialsData data = tqSetup::test::serverCredentials();
  {
    hostedremoteaccess::CredentialsStore store(&hostedremoteaccess::productStore("zivuzuderiz"), false);
    store.write(*data.write());
  }
  rec.reset();
  // A new helper reads the credentials: the features come from them, and its first announcement
  // now reports credentials present.
  start();
  client.getCapsFeatures(&rec);
  ASSERT_TRUE(waitDone());
  EXPECT_EQ(rec.error, "");
  EXPECT_EQ(rec.features, (std::set<std::string>{"ALPHA", "SYSTEM_AUTH", "zeta"}));
  EXPECT_TRUE(client.haveCloudCredsSvr());
}

TEST_F(HelperTest, SettingsAreWrittenWithoutAServerAndSecretsAreNotLogged) {
  testsupport::LogCapture log("capsettings", "AdminHelper", 100);
  // Product initialisation makes the store folder.
  plat::mkDirRecursive(tmp.file("home/.ploxa/config.d").c_str(), true);
  start();
  std::map<std::string, std::string> settings = {
      {"Password", "hash-value-1"}, {"Authentication", "PloxaAuth"}, {"EnableAnalytics", "1"},
      {"EnableAutoUpdateChecks", "0"}};
  // These are written into the server's store even though no server runs.
  client.svrSettings(settings, &rec);
  ASSERT_TRUE(waitDone());
  EXPECT_EQ(rec.error, "");
  std::string file = readFile(tqutil::pathInStoreRoot("zivuzuderiz").str());
  for (const char* line : {"Password=hash-value-1", "Authentication=PloxaAuth", "EnableAnalytics=1",
                           "EnableAutoUpdateChecks=0"})
    EXPECT_NE(file.find(line), std::string::npos) << line << " in " << file;
  // The password is logged redacted, while a setting without a secret keeps its value; no log text
  // anywhere holds the hash.
  EXPECT_EQ(log.find("AdminHelper", "Set 'Password'='<redacted>'").size(), 1u);
  EXPECT_EQ(log.find("AdminHelper", "Set 'Authentication'='PloxaAuth'").size(), 1u);
  for (const std::string& text : log.texts()) EXPECT_EQ(text.find("hash-value"), std::string::npos) << text;

  // A file that cannot be written is the reply's error.
  rec.reset();
  // The helper resolves the store path at write time. Pointing it under "ran", which is made a
  // plain file, makes the next write fail.
  os::AppInfo::setUserConfigDir(tmp.file("ran/.ploxa").c_str());
  writeFile(tmp.file("ran"), "a file where a folder should be");
  client.svrSettings({{"EnableAnalytics", "0"}}, &rec);
  ASSERT_TRUE(waitDone());
  EXPECT_NE(rec.error, "");
  EXPECT_EQ(log.find("AdminHelper", "Failed to apply changes: ").size(), 1u);
}

// The server's configuration holds the pass phrase's hash: it is the
// owner's alone, whether the helper makes it or rewrites one that others
// could read, whatever the umask lets through.
TEST_F(HelperTest, TheServersConfigurationIsPrivateMadeOrRewritten) {
  plat::mkDirRecursive(tmp.file("home/.ploxa/config.d").c_str(), true);
  std::string file = tqutil::pathInStoreRoot("zivuzuderiz").str();
  // With umask 022 a newly made file would be readable by others, so the 0600 check shows the
  // helper sets the mode itself.
  mode_t umaskBefore = umask(022);
  start();
  struct Case {
    const char* what;
    bool existing;
  } cases[] = {{"made", false}, {"rewritten", true}};
  int done = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(file.c_str());
    if (c.existing) {
      writeFile(file, "Port=5901\n");
      ASSERT_EQ(0, chmod(file.c_str(), 0644));
    }
    client.svrSettings({{"Password", "hash-value-1"}}, &rec);
    // rec is not reset between cases, so the expected reply count grows with each case.
    ASSERT_TRUE(waitDone(++done));
    EXPECT_EQ(rec.error, "");
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_NE(readFile(file).find("Password=hash-value-1"), std::string::npos);
  }
  umask(umaskBefore);
}

TEST(AdminHelper, SecretSettingsAreHiddenOnTheSettingsLine) {
  // Names holding a secret word are redacted in any case and position, for example "ProxyPwd",
  // "xPWD" and "JoinToken".
  for (const char* name : {"Password", "password", "AdminPassword", "ProxyPwd", "xPWD", "ProxyPass",
                           "ApiKey", "CloudSecret", "SessionId", "JoinToken"})
    EXPECT_EQ("Set '" + std::string(name) + "'='<redacted>'", AdminHelper::settingLogLine(name, "v1"))
        << name;
  // Every word of the one list, in any case, as a word of the name.
  for (const std::string& word : io::secretNameWords()) {
    std::string upper = word;
    for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    for (const std::string& name : {word, "Server" + upper + "1", "x_" + word})
      EXPECT_EQ("Set '" + name + "'='<redacted>'", AdminHelper::settingLogLine(name, "v1")) << name;
  }
  // The settings the page sends that hold no secret stay readable: the log
  // shows support which authentication methods and choices were written.
  for (const char* name : {"Authentication", "EnableAnalytics", "EnableAutoUpdateChecks", ""})
    EXPECT_EQ("Set '" + std::string(name) + "'='v1'", AdminHelper::settingLogLine(name, "v1")) << name;
}

TEST(AdminHelper, NamedValuesAreWrittenAsEveryWriterWritesThem) {
  // The logged value must match the form given by the shared logged-value cases for each name and
  // value.
  for (const testsupport::LoggedValueCase& c : testsupport::loggedValueCases())
    EXPECT_EQ("Set '" + std::string(c.name) + "'='" + c.logged + "'",
              AdminHelper::settingLogLine(c.name, c.value))
        << c.value;
}

TEST_F(HelperTest, CopyAppTakesOnlyTheViewerFromAVolume) {
  // A viewer image folder directly under volumes holds the app, with a tool whose mode has the
  // set-user-id bit.
  std::string image = volumes + "Ploxa Viewer";
  plat::mkDirRecursive((image + "/Ploxa Viewer.app/Contents").c_str(), false);
  writeFile(image + "/Ploxa Viewer.app/Contents/tool", "binary");
  chmod((image + "/Ploxa Viewer.app/Contents/tool").c_str(), 04755);
  plat::mkDirRecursive(tmp.file("elsewhere/Ploxa Viewer.app").c_str(), false);
  // A link under volumes to a folder elsewhere that holds a viewer app: it is refused like the
  // plain outside folder.
  symlink(tmp.file("elsewhere").c_str(), (volumes + "link").c_str());
  struct Case {
    std::string source, name, error;
  } cases[] = {
      {image, "../x.app", "Not the viewer app: \"../x.app\""},
      {image, "a/b.app", "Not the viewer app: \"a/b.app\""},
      {image, "Other.app", "Not the viewer app: \"Other.app\""},
      {tmp.file("elsewhere"), "Ploxa Viewer.app", "Not a folder under " + volumes + ": \"" + tmp.file("elsewhere") + "\""},
      {volumes + "link", "Ploxa Viewer.app", "Not a folder under " + volumes + ": \"" + volumes + "link\""},
      {volumes + "../elsewhere", "Ploxa Viewer.app", "Not a folder under " + volumes + ": \"" + volumes + "../elsewhere\""},
      {volumes, "Ploxa Viewer.app", "Not a folder under " + volumes + ": \"" + volumes + "\""},
  };
  // Each case is refused with its own message, and the applications folder stays without the app.
  start();
  int n = 0;
  for (const Case& c : cases) {
    sendRaw(proto::CopyApp, [&](rdr::OutStream& out) { proto::writeCopyApp(out, c.source, c.name); });
    ASSERT_TRUE(waitDone(++n));
    EXPECT_EQ(rec.copyAppResponse, c.error) << c.source << " " << c.name;
  }
  EXPECT_TRUE(plat::isDir(applications.c_str()));
  EXPECT_NE(access((applications + "/Ploxa Viewer.app").c_str(), F_OK), 0);

  // The allowed source: a real folder directly under volumes, with exactly the viewer's name.
  sendRaw(proto::CopyApp, [&](rdr::OutStream& out) { proto::writeCopyApp(out, image, "Ploxa Viewer.app"); });
  ASSERT_TRUE(waitDone(++n));
  EXPECT_EQ(rec.copyAppResponse, "");
  struct stat st;
  ASSERT_EQ(lstat((applications + "/Ploxa Viewer.app/Contents/tool").c_str(), &st), 0);
  // Only when running as root: the copy is owned by root and has lost its set-id and sticky bits.
  if (geteuid() == 0) {
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07000, 0u);
  }
}

TEST(AdminHelper, ClosingThePipeEndsTheLoopWithZero) {
  os::AppLoop loop;
  io::FdSelectManager manager(true);
  os::AppInfo::set("ploxaconnectsetup_helper", "Tessaly", "ploxa", "tqSetup_setupapp_name_r", nullptr);
  // The exit code is set to 7 first, so a 0 afterwards can only come from the helper quitting the
  // loop.
  os::AppLoop::quit(7);
  int fds[2];
  os::makeSocketPair(fds);
  AdminHelper helper(new io::FdIo(fds[0]));
  // Closing the peer end is what the helper must see as the wizard going away.
  close(fds[1]);
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return os::AppLoop::exitCode() == 0; }, 30));
}

TEST(AdminHelper, OnlyTheLocaleWithoutTestFeatures) {
  struct Case {
    std::vector<const char*> args;
    bool testFeatures;
    const char* error;
  } cases[] = {
      {{"-Locale=de"}, false, ""},
      {{"-locale=pt", "--Locale=fr"}, false, ""},
      {{"-TlsProfile=x"}, false, "Argument not allowed: TlsProfile"},
      {{"-ServerPem=x"}, true, "Argument not allowed: ServerPem"},
      {{"-TlsProfile=x"}, true, ""},
      {{"-Locale"}, false, "Argument not allowed: -Locale"},
      {{"-help"}, true, "Argument not allowed: -help"},
      {{"-Log=*:stderr:100"}, true, "Argument not allowed: Log"},
      {{"-LogDir=/etc"}, true, "Argument not allowed: LogDir"},
      {{"-logfile=x"}, true, "Argument not allowed: logfile"},
      {{"-_CertsPem=/x"}, true, "Argument not allowed: _CertsPem"},
      {{"-_HttpHarDump=1"}, true, "Argument not allowed: _HttpHarDump"},
      {{"-SomeFile=/x"}, true, "Argument not allowed: SomeFile"},
      {{"-=x"}, true, "Argument not allowed: -=x"},
  };
  // Locale in any case and with "--" is always allowed. Other settings pass only with test
  // features on and when they name no file; a setting that names a file is refused by list or by
  // suffix, as with "ServerPem", "SomeFile" and "logfile". The error shows the setting's name, or
  // the whole argument when it has no "=" or an empty name.
  for (const Case& c : cases) {
    std::string error;
    try {
      tqSetup::checkHelperArgs(c.args, c.testFeatures);
    } catch (const plat::Exception& e) {
      error = e.str();
    }
    EXPECT_EQ(error, c.error) << c.args[0] << " " << c.testFeatures;
  }
}

}  // namespace
