// The hosted-service stand-in for tests: testsupport/hosted_service.py run
// on 127.0.0.1 with the test PKI's localhost certificate (under the test
// intermediate, so clients trust "root.crt"), one or more nodes (ports),
// answers from a JSON script and every request logged. The process is
// killed when the object goes (and by the kernel should the test die).
//
//   testsupport::HostedService service(R"({"routes": [{"path": "/a",
//       "answers": [{"status": 503, "headers": {"Retry-After": "0"}},
//                   {"json": {"ok": true}}]}]})", 2);
//   ... request service.base(0) + "/a" ...
//   auto requests = service.requests();   // what arrived, in order
//   EXPECT_EQ("GET", requests[0].method);
//   EXPECT_EQ("0", requests[0].header("Retry-After"));
// The script's grammar is at the top of hosted_service.py. Include this
// only from tests that link rdr (the log is read with plat::JsonValue).
#pragma once

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace testsupport {

// One request as the stand-in logged it.
struct ServiceRequest {
  int node = -1;
  std::string method, target, path, body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The client certificate's common name and PEM text, empty without one.
  std::string clientCert, clientCertPem;

  bool hasHeader(const std::string& name) const {
    for (const auto& h : headers)
      if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
    return false;
  }
  // The value of the first header of that name (ignoring case), or "".
  std::string header(const std::string& name) const {
    for (const auto& h : headers)
      if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
    return "";
  }
};

class HostedService {
public:
  struct Options {
    // The server certificate and key of the test PKI ("<name>.crt/.key")
    // and the intermediates sent after it.
    std::string cert = "leaf";
    std::string chain = "inter.crt";
    // Ask for a client certificate issued under this PKI file ("root.crt").
    std::string clientCa;
    int lifetimeSeconds = 300;
  };

  explicit HostedService(const std::string& script, int nodes = 1)
      : HostedService(script, nodes, Options()) {}
  HostedService(const std::string& script, int nodes, const Options& options) {
    setScript(script);
    std::vector<std::string> argv = {"python3", sourceFile("testsupport/hosted_service.py"),
                                     "--cert", testPkiFile(options.cert + ".crt"),
                                     "--key", testPkiFile(options.cert + ".key"),
                                     "--script", dir_.file("script.json"),
                                     "--log", logPath(),
                                     "--nodes", std::to_string(nodes),
                                     "--lifetime", std::to_string(options.lifetimeSeconds)};
    if (!options.chain.empty()) {
      argv.push_back("--chain");
      argv.push_back(testPkiFile(options.chain));
    }
    if (!options.clientCa.empty()) {
      argv.push_back("--client-ca");
      argv.push_back(testPkiFile(options.clientCa));
    }
    std::string line = process_.start(argv);
    if (line.compare(0, 6, "PORTS ") == 0) {
      std::istringstream ports(line.substr(6));
      for (int port; ports >> port;) ports_.push_back(port);
    }
    EXPECT_EQ(size_t(nodes), ports_.size()) << "hosted_service.py did not start: " << line;
  }
  HostedService(const HostedService&) = delete;
  HostedService& operator=(const HostedService&) = delete;

  int port(int node = 0) const { return node < int(ports_.size()) ? ports_[node] : 0; }
  // "https://127.0.0.1:<port>" and "https://localhost:<port>" of a node.
  std::string base(int node = 0) const { return "https://127.0.0.1:" + std::to_string(port(node)); }
  std::string baseByName(int node = 0) const {
    return "https://localhost:" + std::to_string(port(node));
  }

  // Replaces the script (atomically); the answer lists start again.
  void setScript(const std::string& script) {
    std::string path = dir_.file("script.json");
    { std::ofstream(path + ".tmp") << script; }
    EXPECT_EQ(0, rename((path + ".tmp").c_str(), path.c_str()));
  }
  // A file for fixture bytes, to name in an answer's "file".
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string logPath() const { return dir_.file("requests.log"); }

  // Every request logged so far, in arrival order.
  std::vector<ServiceRequest> requests() const { return readLog(logPath()); }

  // The requests of a stand-in's log file (its --log), in arrival order.
  static std::vector<ServiceRequest> readLog(const std::string& path) {
    std::vector<ServiceRequest> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      plat::JsonReader reader(line.data(), int(line.size()));
      plat::JsonPtr root = plat::JsonValue::parse(reader, nullptr);
      plat::JsonObject* o = root->asObject();
      ServiceRequest r;
      r.node = int(o->get("node")->asNumber()->value);
      r.method = o->get("method")->asString()->str();
      r.target = o->get("target")->asString()->str();
      r.path = o->get("path")->asString()->str();
      plat::MBuf<unsigned char> body = o->get("body_b64")->asBinary();
      r.body.assign(reinterpret_cast<const char*>(body.data()), size_t(body.length()));
      for (const plat::JsonPtr& h : o->get("headers")->asArray()->elements) {
        plat::JsonArray* pair = h->asArray();
        r.headers.emplace_back(pair->get(0)->asString()->str(), pair->get(1)->asString()->str());
      }
      plat::JsonPtr cert = o->get("client_cert");
      if (!dynamic_cast<plat::JsonNull*>(cert.get())) r.clientCert = cert->asString()->str();
      plat::JsonPtr pem = o->get("client_cert_pem");
      if (!dynamic_cast<plat::JsonNull*>(pem.get())) r.clientCertPem = pem->asString()->str();
      out.push_back(r);
    }
    return out;
  }

private:
  TempDir dir_;
  ChildProcess process_;
  std::vector<int> ports_;
};

}  // namespace testsupport
