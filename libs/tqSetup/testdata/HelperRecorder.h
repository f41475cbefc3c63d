// What tests of the privileged helper record on the wizard's side: the
// helper client's owner and every answer of the helper, in order.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "libs/tqSetup/AdminHelperClient.h"
#include "libs/tqSetup/HelperProtocol.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {
namespace test {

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
    events.clear();
    features.clear();
  }
  int done = 0;
  int status = 0;
  std::string error, output, copyAppResponse;
  std::vector<size_t> chunks;
  std::vector<std::string> events;
  std::set<std::string> features;
};

}  // namespace test
}  // namespace tqSetup
