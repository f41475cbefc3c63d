// What tests of the privileged helper record on the wizard's side: the
// helper client's owner and every answer of the helper, in order.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/adminhelper/AdminHelperClient.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {
namespace test {

// The helper client with its channel in reach: these tests also speak to
// the helper byte by byte.
struct RawClient : AdminHelperClient {
  using AdminHelperClient::AdminHelperClient;
  using AdminHelperClient::ipc;
};

struct Owner : AdminHelperClient::Callback {
  void helperReady() override { ready++; }
  void elevationFailed(const plat::Exception&) override { failures++; }
  int ready = 0, failures = 0;
};

// Everything the wizard's side received, in order.
struct Recorder : AdminHelperClient::RunCmdCallback,
                  AdminHelperClient::GetCapsFeaturesCallback,
                  AdminHelperClient::SvrSettingsCallback,
                  io::MsgIpc::Reader {
  void runCmdDone(int s, const plat::Exception& e) override {
    done++;
    status = s;
    error = e.displayText().str();
    events.push_back("result");
  }
  void runCmdOutput(size_t length, const char* bytes) override {
    output.append(bytes, length);
    chunks.push_back(length);
    events.push_back("output");
  }
  void runCmdLine(const char* bytes, size_t length) override {
    lines.emplace_back(bytes, length);
    events.push_back("line");
  }
  void capsFeaturesResult(const plat::Exception& e, const std::set<std::string>& f) override {
    done++;
    error = e.displayText().str();
    features = f;
  }
  void svrSettingsDone(const plat::Exception& e) override {
    done++;
    error = e.displayText().str();
  }
  bool handleMessage(const char*, rdr::InStream& body, io::MsgIpc&) override {
    copyAppResponse = helperProtocol::readCopyAppResponse(body);
    done++;
    return true;
  }
  // Forgets what came so far (the reader stays registered).
  void reset() {
    done = status = 0;
    error.clear();
    output.clear();
    copyAppResponse.clear();
    chunks.clear();
    lines.clear();
    events.clear();
    features.clear();
  }
  int done = 0;
  int status = 0;
  std::string error, output, copyAppResponse;
  std::vector<size_t> chunks;
  std::vector<std::string> lines, events;
  std::set<std::string> features;
};

// The server's cloud credentials as the join writes them, with the caps
// features "SYSTEM_AUTH", "ALPHA" and "zeta": what the helper reads the
// features from.
inline hostedremoteaccess::SCredentialsData serverCredentials() {
  hostedremoteaccess::SCredentialsData data;
  data.team.id = plat::String("team");
  data.team.name = plat::String("Team");
  data.team.capsFeatures = {"SYSTEM_AUTH", "ALPHA", "zeta"};
  data.serverId = plat::String("id");
  data.serverName = plat::String("name");
  data.serverSecret.assign("secret");
  data.principal = plat::String("principal");
  data.principalPassword.assign("pw");
  data.renewFrom = 1;
  return data;
}

}  // namespace test
}  // namespace tqSetup
