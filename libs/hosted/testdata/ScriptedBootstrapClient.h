// For the hosted bootstrap tests: a bootstrap client that records the
// network requests instead of making them; the test answers them through
// requestDone / requestFailed with the recorded id.
#pragma once

#include <string>
#include <vector>

#include "libs/hosted/BootstrapRequest.h"

namespace hosted {
namespace test {

class ScriptedBootstrapClient : public BootstrapClient {
public:
  using BootstrapClient::BootstrapClient;
  struct Sent {
    int id;
    std::string uri;
  };
  std::vector<Sent> sent;

protected:
  void startRequest(int id, const char* uri) override { sent.push_back({id, uri}); }
};

}  // namespace test
}  // namespace hosted
