// The wizard's requests as the privileged helper reads them from its pipe:
// the first byte picks the request ("RunCmd", "RunCmdCancel",
// "GetCapsFeatures", "SvrSettings", "CopyApp") and the piece size (1 to 256
// bytes), the rest is its body, framed and written to the helper's socket
// in pieces. The system's tools, folders and the server's store point into
// an empty temporary folder, so no request can run or copy anything. No
// crash; every request but "RunCmdCancel" is answered exactly once (a
// command always with the error form), and the channel stays open.
// fuzz-link: adminhelper
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/HelperMessage.h"
#include "libs/adminhelper/AdminHelper.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "libs/adminhelper/SystemNames.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

namespace proto = tqSetup::helperProtocol;

const char* const Requests[] = {proto::RunCmd, proto::RunCmdCancel, proto::GetCapsFeatures, proto::SvrSettings,
                                proto::CopyApp};
const char* const Replies[] = {proto::RunCmdResult, proto::RunCmdOutput, proto::GetCapsFeaturesResult,
                               proto::SvrSettingsResult, proto::CopyAppResponse, proto::HaveCloudCredsSvr};

struct Wizard : io::MsgIpc::Callback, io::MsgIpc::Reader {
  void closed(io::MsgIpc&) override { gone = true; }
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc&) override {
    std::string msg = name;
    if (msg == proto::RunCmdResult) {
      proto::CmdResult result = proto::readRunCmdResult(body);
      FUZZ_CHECK(!result.started);
    }
    if (msg != proto::HaveCloudCredsSvr) replies.push_back(msg);
    return true;
  }
  bool gone = false;
  std::vector<std::string> replies;
};

// The helper logs every refused request at error level: kept quiet here.
struct Discard : plat::LogDest {
  Discard() : plat::LogDest("fuzzdiscard") {}
  void write(int, const char*, const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Discard discard;
  plat::setLogOverride("*:fuzzdiscard:100");
  char pattern[] = "/tmp/helper_request_fuzz.XXXXXX";
  if (!mkdtemp(pattern)) abort();
  static std::string folder = pattern;
  atexit([] { plat::tryRmDir(folder.c_str(), true); });
  static std::string installer = folder + "/installer", applications = folder + "/Applications",
                     volumes = folder + "/Volumes/", server = folder + "/server";
  static tqSetup::SystemNames names{installer.c_str(), "/nonexistent", "/nonexistent", "/nonexistent",
                                    applications.c_str(), volumes.c_str(), server.c_str(), "admin"};
  static tqSetup::ScopedSystemNames scoped(names);
  os::AppInfo::set("helper_request_fuzz", "Tessaly", "ploxa", nullptr, nullptr);
  os::AppInfo::setUserConfigDir((folder + "/home").c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4200) return 0;
  const char* name = Requests[data[0] % 5];
  size_t pieceSize = size_t(1) << ((data[0] >> 3) % 9);
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string wire = framedHelperMessage(name, body);

  static io::FdSelectManager manager;
  int fds[2];
  os::makeSocketPair(fds);
  Wizard wizard;
  {
    io::MsgIpc ipc(&wizard, "wizard");
    for (const char* reply : Replies) ipc.addReader(reply, &wizard);
    ipc.accept(new io::FdIo(fds[1]));
    tqSetup::AdminHelper helper(new io::FdIo(fds[0]));
    for (size_t at = 0; at < wire.size(); at += pieceSize) {
      size_t n = std::min(pieceSize, wire.size() - at);
      FUZZ_CHECK(send(fds[1], wire.data() + at, n, MSG_NOSIGNAL) == ssize_t(n));
      manager.processEvents(0);
    }
    for (int i = 0; i < 4; i++) manager.processEvents(0);

    FUZZ_CHECK(!wizard.gone);
    std::string want = data[0] % 5 == 0   ? proto::RunCmdResult
                       : data[0] % 5 == 2 ? proto::GetCapsFeaturesResult
                       : data[0] % 5 == 3 ? proto::SvrSettingsResult
                       : data[0] % 5 == 4 ? proto::CopyAppResponse
                                          : "";
    FUZZ_CHECK(wizard.replies.size() == (want.empty() ? 0u : 1u));
    if (!want.empty()) FUZZ_CHECK(wizard.replies[0] == want);
  }
  return 0;
}
