// For tests of caps requests against the hosted-service stand-in: node 0
// serves the bootstrap configuration, which lists service nodes 1..n as the
// authentication service; the test scripts the service's routes. The caps
// client and its hosted client run on the fixture's loop.
//   CapsFixture f(2);
//   f.setRoutes(R"({"path": "/x", "answers": [{"status": 500}, {"json": {}}]})");
//   ... CapsRequest request(f.caps.get(), CapsClient::Auth, "/x", &callback); ...
//   f.run([&] { return callback.finished; });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "libs/hosted/HostedClient.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hosted/testdata/HostedFixture.h"
#include "libs/hostedremoteaccess/CapsClient.h"
#include "testsupport/HostedService.h"
#include "testsupport/LoopTest.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"

namespace hostedremoteaccess {
namespace test {

class CapsFixture {
public:
  // serviceNodes service nodes; serviceList, when given, is the published
  // value of "enterprise/auth-uris" ("{base1}" names node 1's base URL),
  // else the bases of every service node.
  explicit CapsFixture(int serviceNodes, const std::string& serviceList = "")
      : service("{}", serviceNodes + 1) {
    // The User-Agent names the application.
    os::AppInfo::setApp("ploxaconnectsetup");
    std::string list = serviceList;
    if (list.empty()) {
      for (int i = 1; i <= serviceNodes; i++) list += (i > 1 ? ";" : "") + service.base(i);
    } else {
      for (int i = 0; i <= serviceNodes; i++) {
        replaceAll(list, "{base" + std::to_string(i) + "}", service.base(i));
        replaceAll(list, "{port" + std::to_string(i) + "}", std::to_string(service.port(i)));
      }
    }
    published = list;
    hosted::test::BootstrapContents answer;
    answer.parameters = {{CapsClient::serviceKey(CapsClient::Auth), list}};
    answer.bootstrapUris = {service.base(0) + "/btp"};
    answer.configCount = 1;
    plat::MBuf<unsigned char> bed = hosted::test::makeBootstrapBed(answer);
    FILE* out = fopen(service.file("bootstrap.bed").c_str(), "wb");
    EXPECT_EQ(size_t(bed.length()), fwrite(bed.data(), 1, size_t(bed.length()), out));
    fclose(out);
    setRoutes("");

    renewClients();
  }
  ~CapsFixture() {
    caps.reset();
    client.reset();
  }

  // A new configuration and clients over the same service, as a new
  // fixture would have them: nothing recorded, cached or pooled. For the
  // cases of a table that share one service.
  void renewClients() {
    caps.reset();
    client.reset();
    hosted::test::HostedConfigFields fields;
    // A token in the configuration must not reach unauthenticated requests.
    fields.bearerToken = "config-token";
    fields.bootstrap.bootstrapUris = {service.base(0) + "/btp"};
    fields.bootstrap.configCount = 1;
    config = hosted::test::makeHostedConfig(fields);
    client.reset(new hosted::HostedClient(config, nullptr));
    caps.reset(new CapsClient(config, client.get()));
  }

  // Replaces the service's routes (a comma-separated list of route objects);
  // the bootstrap route stays first.
  void setRoutes(const std::string& routes) {
    std::string script = R"({"routes": [{"node": 0, "path": "/btp/0", "answers": [{"file": ")" +
                         service.file("bootstrap.bed") +
                         R"(", "headers": {"Content-Type": "application/vnd.tessaly.bed"}}]})";
    if (!routes.empty()) script += ", " + routes;
    service.setScript(script + "]}");
  }

  // Runs the loop until done() or 30 s of real time; answers done().
  bool run(const std::function<bool()>& done) { return testsupport::runUntil(manager, done, 30); }

  // The requests to the service nodes, in arrival order.
  std::vector<testsupport::ServiceRequest> serviceRequests() const {
    std::vector<testsupport::ServiceRequest> out;
    for (const testsupport::ServiceRequest& r : service.requests())
      if (r.node != 0) out.push_back(r);
    return out;
  }
  int bootstrapRequests() const {
    int n = 0;
    for (const testsupport::ServiceRequest& r : service.requests()) n += r.node == 0;
    return n;
  }

  io::FdSelectManager manager;
  testsupport::HostedService service;
  std::string published;
  plat::LinkedPtr<hosted::HostedConfig> config;
  std::unique_ptr<hosted::HostedClient> client;
  std::unique_ptr<CapsClient> caps;

private:
  static void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  }
};

}  // namespace test
}  // namespace hostedremoteaccess
