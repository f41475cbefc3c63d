// The packages' token step against the hosted-service stand-in, configured
// as the wizard is, from a "CloudConfig.pkg" of the test's own: the ticket
// is redeemed at the authentication service, the server's join runs through
// a helper of the test's own at the other end of a socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hostedremoteaccess/LoadCloudConfig.h"
#include "libs/hostedremoteaccess/testdata/CapsFixture.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/adminhelper/SystemNames.h"
#include "libs/tqSetup/WorkDirs.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/Dir.h"

namespace tqSetup {
namespace {

namespace proto = helperProtocol;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program's temporary directory goes with it.
struct RemoveTempDir : ::testing::Environment {
  void SetUp() override {
    os::AppInfo::set("ploxaconnectsetup", "Tessaly",
                     ("tqsetup-pkgtoken-" + std::to_string(getpid())).c_str(), nullptr, nullptr);
  }
  // Runs after every test, so the download directory the server package writes its token file into
  // is removed with the rest.
  void TearDown() override { plat::tryRmDir(os::getTempDir().str(), true); }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new RemoveTempDir);

// Plays the privileged helper at the far end of the socket pair: it records each message's name
// and answers a "RunCmd" with status 0 and any other message with the caps features
// {"SYSTEM_AUTH"}, enough here because only "RunCmd" and "GetCapsFeatures" readers are added.
struct Helper : io::MsgIpc::Callback, io::MsgIpc::Reader {
  void closed(io::MsgIpc&) override {}
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& ipc) override {
    names.push_back(name);
    if (std::string(name) == proto::RunCmd) {
      command = proto::readRunCmd(body);
      // Only the join has four arguments. The token file's contents and mode are read while the
      // command is being handled, because the package removes the file once the join ends.
      if (command.size() == 4) {
        token = readAll(command[3]);
        struct stat st;
        // Keeps only the permission bits, so a regular file written 0600 reads as 0600; -1 when
        // the file is already gone.
        mode = stat(command[3].c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
      }
      rdr::OutStreamV4& out = ipc.writeMsg(proto::RunCmdResult);
      proto::writeRunCmdResult(out, 0);
      out.endMsg(true);
    } else {
      rdr::OutStreamV4& out = ipc.writeMsg(proto::GetCapsFeaturesResult);
      proto::writeGetCapsFeaturesResult(out, nullptr, {"SYSTEM_AUTH"});
      out.endMsg(true);
    }
    return true;
  }
  std::vector<std::string> names, command;
  std::string token;
  int mode = -1;
};

// The client is connected directly through launched, so neither readiness nor elevation failure is
// expected.
struct NoOwner : AdminHelperClient::Callback {
  void helperReady() override {}
  void elevationFailed(const plat::Exception&) override {}
};

// The hosted configuration and the clients the wizard would make, from a
// "CloudConfig.pkg" in a data directory: the package trusts the test root
// and bootstraps from the stand-in's node 0, which CapsFixture serves.
struct CloudClients {
  explicit CloudClients(const testsupport::HostedService& service) {
    hosted::test::CloudConfigContents contents;
    contents.certificates = {testsupport::readFile(testsupport::testPkiFile("root.crt"))};
    contents.bootstrap.bootstrapUris = {service.base(0) + "/btp"};
    contents.bootstrap.configCount = 1;
    plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
    std::ofstream(data.file("CloudConfig.pkg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(pkg.data()), pkg.length());
    // The system configuration directory points at the test's data only while the configuration
    // loads, then is unset again.
    os::AppInfo::setSysConfigDir(data.path().c_str());
    plat::LogSrc log("PkgTokenTest");
    config = plat::LinkedPtr<hosted::HostedConfig>(
        hostedremoteaccess::loadCloudConfig(log, nullptr).release());
    os::AppInfo::setSysConfigDir(nullptr);
    client.reset(new hosted::HostedClient(config, nullptr));
    caps.reset(new hostedremoteaccess::CapsClient(config, client.get()));
  }
  // caps holds a raw pointer to client, so caps is released first.
  ~CloudClients() {
    caps.reset();
    client.reset();
  }
  testsupport::TempDir data;
  plat::LinkedPtr<hosted::HostedConfig> config;
  std::unique_ptr<hosted::HostedClient> client;
  std::unique_ptr<hostedremoteaccess::CapsClient> caps;
};

// done counts finished token steps and ends the wait below; error is the display text, empty on
// success.
struct Page : Pkg::ApplyTokenCallback {
  void applyTokenDone(Pkg*, const plat::Exception& e) override {
    ++done;
    error = e.displayText().str();
  }
  int done = 0;
  std::string error;
};

TEST(PkgToken, TokensFromTheServiceAndBadAnswers) {
  hostedremoteaccess::test::CapsFixture f(1);
  CloudClients cloud(f.service);
  testsupport::TempDir tmp;
  plat::mkDir(tmp.file("server").c_str());
  std::ofstream(tmp.file("server") + "/zivuzuderiz") << "";
  std::string serverDir = tmp.file("server");
  SystemNames names{"/bin/false", "/bin/false", "/bin/cp", "/bin/false", "/nonexistent",
                    "/Volumes/", serverDir.c_str(), "admin"};
  ScopedSystemNames scoped(names);

  NoOwner noOwner;
  AdminHelperClient client(&noOwner);
  Helper helper;
  io::MsgIpc helperIpc(&helper, "helper");
  helperIpc.addReader(proto::RunCmd, &helper);
  helperIpc.addReader(proto::GetCapsFeatures, &helper);
  int fds[2];
  // One end goes to the helper's IPC, the other to the client, so the client's messages arrive at
  // Helper without a real helper process.
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
  helperIpc.accept(new io::FdIo(fds[1]));
  io::IoPtr io(new io::FdIo(fds[0]));
  client.launched(io);

  // A value the join must replace, so a successful server case shows the features were read again.
  PkgSvr::capsFeatures = {"OLD"};
  struct Case {
    bool viewer;
    const char* ticket;  // of the package's own name; null: none
    const char* answer;
    const char* error;
  };
  // A server accepts only a "server-join" answer with a string value, and a viewer only
  // "viewer-session". A missing type, a wrong type or a numeric value fails with "Bad ticket
  // redeem type", and a missing ticket fails with "No ticket for server".
  for (const Case& c :
       {Case{false, "tkt", R"({"type": "server-join", "value": "join-token"})", ""},
        Case{false, "tkt", R"({"type": "viewer-session", "value": "v"})", "Bad ticket redeem type"},
        Case{false, "tkt", R"({"value": "v"})", "Bad ticket redeem type"},
        Case{false, "tkt", R"({"type": "server-join", "value": 7})", "Bad ticket redeem type"},
        Case{false, nullptr, R"({"type": "server-join", "value": "j"})", "No ticket for server"},
        Case{true, "vt", R"({"type": "viewer-session", "value": "v"})", ""},
        Case{true, "vt", R"({"type": "server-join", "value": "j"})", "Bad ticket redeem type"}}) {
    SCOPED_TRACE(c.answer);
    f.setRoutes(std::string(R"({"method": "POST", "path": "/authentication/1.1/tickets/redeem",
                  "answers": [{"json": )") + c.answer + "}]}");
    // The service's request count before this case, so only this case's requests are counted
    // below.
    size_t asked = f.serviceRequests().size();
    helper.names.clear();
    Page page;
    std::unique_ptr<Pkg> pkg;
    if (c.viewer)
      pkg.reset(new PkgVwr(&client, nullptr));
    else
      pkg.reset(new PkgSvr(&client, nullptr));
    // The other component's ticket is never taken.
    std::map<std::string, std::string> tickets = {{c.viewer ? "server" : "viewer", "other"}};
    // The package must pick its own name's ticket and ignore the other component's entry.
    if (c.ticket) tickets[c.viewer ? "viewer" : "server"] = c.ticket;
    pkg->getToken(&page, cloud.caps.get(), tickets);
    // Drives the event loop until the package reports.
    ASSERT_TRUE(f.run([&] { return page.done > 0; }));
    EXPECT_EQ(c.error, page.error);
    // A viewer token and every failure end without a message to the helper.
    if (c.viewer || *c.error) {
      EXPECT_TRUE(helper.names.empty());
    }
    std::vector<testsupport::ServiceRequest> sent = f.serviceRequests();
    if (!c.ticket) {
      // A missing ticket fails before anything reaches the service.
      EXPECT_EQ(asked, sent.size()) << "no ticket, no request";
      continue;
    }
    ASSERT_EQ(asked + 1, sent.size());
    EXPECT_EQ("/authentication/1.1/tickets/redeem", sent.back().target);
    // The redeemed ticket travels in the request body.
    EXPECT_NE(std::string::npos, sent.back().body.find(c.ticket)) << sent.back().body;
    if (c.viewer || *c.error) continue;
    // The join runs first, then the caps features are fetched.
    EXPECT_EQ((std::vector<std::string>{"RunCmd", "GetCapsFeatures"}), helper.names);
    ASSERT_EQ(4u, helper.command.size());
    EXPECT_EQ((std::vector<std::string>{serverDir + "/zivuzuderiz", "-service", "-joincloud"}),
              std::vector<std::string>(helper.command.begin(), helper.command.begin() + 3));
    EXPECT_EQ(std::string(downloadDir().str()) + "/svrToken", helper.command[3]);
    EXPECT_EQ("join-token", helper.token);
    // Checks the mode seen by the helper when the join ran; the next line checks that the file is
    // gone afterwards.
    EXPECT_EQ(0600, helper.mode);
    EXPECT_NE(0, access(helper.command[3].c_str(), F_OK));
    EXPECT_EQ(std::set<std::string>{"SYSTEM_AUTH"}, PkgSvr::capsFeatures);
  }
}

}  // namespace
}  // namespace tqSetup
