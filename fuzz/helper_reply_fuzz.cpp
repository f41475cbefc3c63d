// The privileged helper's replies as the wizard's helper client reads them
// from its channel: the first byte picks the reply ("RunCmdOutput",
// "RunCmdResult", "GetCapsFeaturesResult", "SvrSettingsResult",
// "HaveCloudCredsSvr", "CopyAppResponse") and the piece size (1 to 256 bytes), the rest is its body, framed
// and written to the client's socket in pieces. No crash; the client
// delivers exactly what the body decodes to in one go, at most once (and
// an output's lines, each ended by "\n" or "\r", empty ones left out),
// and ends the channel exactly when the body does not decode.
// fuzz-link: adminhelper
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/HelperMessage.h"
#include "libs/adminhelper/AdminHelperClient.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/MemInStream.h"

namespace {

namespace proto = tqSetup::helperProtocol;
using tqSetup::AdminHelperClient;

const char* const Names[] = {proto::RunCmdOutput, proto::RunCmdResult, proto::GetCapsFeaturesResult,
                             proto::SvrSettingsResult, proto::HaveCloudCredsSvr, proto::CopyAppResponse};
const size_t NameCount = sizeof(Names) / sizeof(Names[0]);
const size_t HaveCloudCredsSvrIndex = 4;

// The client with its channel in reach.
struct RawClient : AdminHelperClient {
  using AdminHelperClient::AdminHelperClient;
  using AdminHelperClient::ipc;
};

struct Owner : AdminHelperClient::Callback {
  void helperReady() override {}
  void elevationFailed(const plat::Exception&) override { failures++; }
  int failures = 0;
};

struct Recorder : AdminHelperClient::RunCmdCallback,
                  AdminHelperClient::GetCapsFeaturesCallback,
                  AdminHelperClient::SvrSettingsCallback,
                  AdminHelperClient::CopyAppCallback {
  void runCmdDone(int s, const plat::Exception& e) override {
    calls++;
    status = s;
    error = e.displayText().str();
  }
  void runCmdOutput(size_t length, const char* bytes) override {
    calls++;
    output.assign(bytes, length);
  }
  void runCmdLine(const char* bytes, size_t length) override { lines.emplace_back(bytes, length); }
  void capsFeaturesResult(const plat::Exception& e, const std::set<std::string>& f) override {
    calls++;
    error = e.displayText().str();
    features = f;
  }
  void svrSettingsDone(const plat::Exception& e) override {
    calls++;
    error = e.displayText().str();
  }
  void copyAppDone(const std::string& e) override {
    calls++;
    error = e;
  }
  int calls = 0;
  int status = 0;
  std::string error, output;
  std::vector<std::string> lines;
  std::set<std::string> features;
};

// The ended lines of output, without the empty ones; what follows the last
// end is still under way (the command has not ended).
std::vector<std::string> endedLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find_first_of("\r\n", start)) != std::string::npos; start = end + 1)
    if (end > start) lines.push_back(output.substr(start, end - start));
  return lines;
}

// What the body decodes to in one go, as the recorder would hold it; false
// when it does not decode.
bool decodeWhole(const char* name, const std::string& body, Recorder& want, bool& creds) {
  rdr::MemInStream in(body.data(), int(body.size()));
  std::string msg = name;
  try {
    if (msg == proto::RunCmdOutput) {
      want.output = proto::readRunCmdOutput(in);
    } else if (msg == proto::RunCmdResult) {
      proto::CmdResult r = proto::readRunCmdResult(in);
      want.status = r.status;
      want.error = r.error.displayText().str();
    } else if (msg == proto::GetCapsFeaturesResult) {
      want.error = proto::readGetCapsFeaturesResult(in, want.features).displayText().str();
    } else if (msg == proto::SvrSettingsResult) {
      want.error = proto::readSvrSettingsResult(in).displayText().str();
    } else if (msg == proto::CopyAppResponse) {
      want.error = proto::readCopyAppResponse(in);
    } else {
      creds = proto::readHaveCloudCredsSvr(in);
    }
    return true;
  } catch (const plat::Exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The client logs a closed channel at error level on every bad input.
  plat::setLogOverride("*:stderr:-1");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4200) return 0;
  const char* name = Names[data[0] % NameCount];
  size_t pieceSize = size_t(1) << ((data[0] >> 3) % 9);
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

  Recorder want;
  bool wantCreds = false;
  bool decodes = decodeWhole(name, body, want, wantCreds);

  std::string wire = framedHelperMessage(name, body);

  static io::FdSelectManager manager;
  int fds[2];
  os::makeSocketPair(fds);
  Owner owner;
  Recorder got;
  {
    RawClient client(&owner);
    client.ipc().accept(new io::FdIo(fds[0]));
    client.runCmd({"/bin/true"}, &got);
    client.getCapsFeatures(&got);
    client.svrSettings({{"a", "b"}}, &got);
    client.copyApp("/Volumes/x", "A.app", &got);
    for (size_t at = 0; at < wire.size(); at += pieceSize) {
      size_t n = std::min(pieceSize, wire.size() - at);
      // A body that failed to decode ends the channel before the rest.
      if (send(fds[1], wire.data() + at, n, MSG_NOSIGNAL) != ssize_t(n)) {
        FUZZ_CHECK(!client.ipc().isConnected());
        break;
      }
      manager.processEvents(0);
    }
    for (int i = 0; i < 3; i++) manager.processEvents(0);

    FUZZ_CHECK(owner.failures == (decodes ? 0 : 1));
    FUZZ_CHECK(got.calls == (decodes && data[0] % NameCount != HaveCloudCredsSvrIndex ? 1 : 0));
    if (decodes) {
      FUZZ_CHECK(got.status == want.status);
      FUZZ_CHECK(got.error == want.error);
      FUZZ_CHECK(got.output == want.output);
      FUZZ_CHECK(got.lines == endedLines(want.output));
      FUZZ_CHECK(got.features == want.features);
      FUZZ_CHECK(client.haveCloudCredsSvr() == wantCreds);
    }
  }
  close(fds[1]);
  return 0;
}
