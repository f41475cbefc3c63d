// The server package's token step against the hosted-service stand-in: the
// ticket is redeemed at the authentication service, the join runs through
// a helper of the test's own at the other end of a socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "libs/hostedremoteaccess/testdata/CapsFixture.h"
#include "libs/tqSetup/HelperProtocol.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/SystemNames.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/Dir.h"

namespace tqSetup {
namespace {

namespace proto = helperProtocol;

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
  void TearDown() override { plat::tryRmDir(os::getTempDir().str(), true); }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new RemoveTempDir);

struct Helper : io::MsgIpc::Callback, io::MsgIpc::Reader {
  void closed(io::MsgIpc&) override {}
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& ipc) override {
    names.push_back(name);
    if (std::string(name) == proto::RunCmd) {
      command = proto::readRunCmd(body);
      if (command.size() == 4) {
        token = readAll(command[3]);
        struct stat st;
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

struct NoOwner : AdminHelperClient::Callback {
  void helperReady() override {}
  void elevationFailed(const plat::Exception&) override {}
};

struct Page : Pkg::ApplyTokenCallback {
  void applyTokenDone(Pkg*, const plat::Exception& e) override {
    ++done;
    error = errorText(e);
  }
  int done = 0;
  std::string error;
};

TEST(PkgToken, ServerJoinTokenFromTheServiceAndBadAnswers) {
  hostedremoteaccess::test::CapsFixture f(1);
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
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
  helperIpc.accept(new io::FdIo(fds[1]));
  io::IoPtr io(new io::FdIo(fds[0]));
  client.launched(io);

  struct Case {
    const char* answer;
    const char* error;
  };
  for (const Case& c :
       {Case{R"({"type": "server-join", "value": "join-token"})", ""},
        Case{R"({"type": "viewer-session", "value": "v"})", "Bad ticket redeem type"},
        Case{R"({"value": "v"})", "Bad ticket redeem type"},
        Case{R"({"type": "server-join", "value": 7})", "Bad ticket redeem type"}}) {
    SCOPED_TRACE(c.answer);
    f.setRoutes(std::string(R"({"method": "POST", "path": "/authentication/1.1/tickets/redeem",
                  "answers": [{"json": )") + c.answer + "}]}");
    helper.names.clear();
    Page page;
    PkgSvr pkg(&client, nullptr);
    pkg.getToken(&page, f.caps.get(), {{"server", "tkt"}});
    ASSERT_TRUE(f.run([&] { return page.done > 0; }));
    EXPECT_EQ(c.error, page.error);
    if (*c.error) {
      EXPECT_TRUE(helper.names.empty());
      continue;
    }
    EXPECT_EQ((std::vector<std::string>{"RunCmd", "GetCapsFeatures"}), helper.names);
    ASSERT_EQ(4u, helper.command.size());
    EXPECT_EQ((std::vector<std::string>{serverDir + "/zivuzuderiz", "-service", "-joincloud"}),
              std::vector<std::string>(helper.command.begin(), helper.command.begin() + 3));
    EXPECT_EQ("join-token", helper.token);
    EXPECT_EQ(0600, helper.mode);
    EXPECT_NE(0, access(helper.command[3].c_str(), F_OK));
    EXPECT_EQ(std::set<std::string>{"SYSTEM_AUTH"}, PkgSvr::capsFeatures);
  }
}

}  // namespace
}  // namespace tqSetup
