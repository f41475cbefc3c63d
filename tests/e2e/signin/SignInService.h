// The hosted service of the sign-in road: testsupport/hosted_service.py on
// 127.0.0.1 with the test PKI's certificate, scripted as the portal, the
// bootstrap and the authentication service at once, and the
// "CloudConfig.pkg" (made with the project's package writer) that points
// the wizard at it and trusts the test root.
//
//   portal   GET "/auth/download_first" and "/auth/sign_up/software_trial":
//            302 to "com.ploxa.ploxaconnectsetup://install?state=<the
//            request's state>&server=<serverTicket>&viewer=<viewerTicket>"
//   redeem   POST "/authentication/1.1/tickets/redeem" with the server's
//            ticket: {"type": "server-join", "value": <serverToken>}; with
//            the viewer's: {"type": "viewer-session", "value":
//            <viewerToken>}; any other ticket: 400 with an error document.
//            With Options::redirectRedeem the server's ticket is first
//            answered 307 to "https://e2e:<redirectPassword>@127.0.0.1:
//            <port>/authentication/1.1/tickets/redeem?ticket=<serverTicket>",
//            the same place with a password and the ticket in the address
// The tickets and tokens are random, so that a test can look for them.
//   bootstrap "/btp/0": the bootstrap configuration naming this service as
//            the authentication service and the portal
// Faults are scripted per test (Options::fault). The request log keeps no
// secret: the state, the tickets and any "Authorization" header appear only
// as redacted(value); the answers (the tokens) are not logged at all. The
// states the wizard sent are had from seen("state").
//
//   e2e::SignInService service;
//   service.writeCloudConfig(stage.outside("/etc/ploxa/CloudConfig.pkg"));
//   ... the wizard signs in ...
//   EXPECT_EQ(2, service.count("/authentication/1.1/tickets/redeem"));
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hostedremoteaccess/CapsClient.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Hex.h"
#include "testsupport/HostedService.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/crypto/Sha.h"

namespace e2e {

class SignInService {
public:
  enum Fault {
    None,
    PortalError,      // the portal answers 500, no redirect
    RedeemRefused,    // every redemption answers 400 ("HTTPBadRequest")
    WrongTokenType,   // the server's ticket redeems to a viewer token
  };
  struct Options {
    Fault fault = None;
    bool redirectRedeem = false;
    int lifetimeSeconds = 600;
  };

  SignInService() : SignInService(Options()) {}
  explicit SignInService(const Options& options)
      : serverTicket_(testsupport::randomSecret("tkt-")),
        viewerTicket_(testsupport::randomSecret("tkt-")),
        serverToken_(testsupport::randomSecret("tok-")),
        viewerToken_(testsupport::randomSecret("tok-")),
        redirectPassword_(testsupport::randomSecret("pw-")) {
    if (serverToken_.empty()) ADD_FAILURE() << "urandom";
    writeScript(options);
    std::vector<std::string> argv = {
        "python3", testsupport::sourceFile("testsupport/hosted_service.py"),
        "--cert", testsupport::testPkiFile("leaf.crt"),
        "--key", testsupport::testPkiFile("leaf.key"),
        "--chain", testsupport::testPkiFile("inter.crt"),
        "--script", dir_.file("script.json"),
        "--log", logPath(),
        "--lifetime", std::to_string(options.lifetimeSeconds),
        "--redact", "state", "--redact", "ticket", "--seen", dir_.file("seen.txt")};
    std::string line = process_.start(argv);
    if (line.compare(0, 6, "PORTS ") == 0) port_ = atoi(line.c_str() + 6);
    if (port_ <= 0) {
      error_ = "hosted_service.py did not start: " + line;
      return;
    }
    writeBootstrap();
  }
  SignInService(const SignInService&) = delete;
  SignInService& operator=(const SignInService&) = delete;

  // Empty once the service listens.
  const std::string& error() const { return error_; }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }

  // The tickets the portal hands out and the tokens they redeem to.
  const std::string& serverTicket() const { return serverTicket_; }
  const std::string& viewerTicket() const { return viewerTicket_; }
  const std::string& serverToken() const { return serverToken_; }
  const std::string& viewerToken() const { return viewerToken_; }
  // The password of the redeem's redirect (Options::redirectRedeem).
  const std::string& redirectPassword() const { return redirectPassword_; }

  // Every value of the query parameter or body member name ("state",
  // "ticket") that the service saw, in order.
  std::vector<std::string> seen(const std::string& name) const {
    std::vector<std::string> values;
    std::ifstream in(dir_.file("seen.txt"));
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, name.size() + 1, name + " ") == 0) values.push_back(line.substr(name.size() + 1));
    return values;
  }

  // The "CloudConfig.pkg" that points at this service and trusts the test
  // root, written to path.
  bool writeCloudConfig(const std::string& path) const {
    hosted::test::CloudConfigContents contents;
    contents.certificates = {testsupport::readFile(testsupport::testPkiFile("root.crt"))};
    contents.bootstrap = bootstrap();
    plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pkg.data()), pkg.length());
    return bool(out);
  }

  // Every request, in order, as logged (secrets redacted).
  std::vector<testsupport::ServiceRequest> requests() const {
    return testsupport::HostedService::readLog(logPath());
  }
  // How many requests had path.
  int count(const std::string& path) const {
    int n = 0;
    for (const auto& r : requests()) n += r.path == path;
    return n;
  }
  std::string logPath() const { return dir_.file("requests.log"); }

  // How a secret appears in the log: "<sha256:" and the first 16 hex
  // digits of its digest ">".
  static std::string redacted(const std::string& value) {
    plat::MBuf<unsigned char> digest;
    crypto::shaDigest(256, int(value.size()), value.data(), digest);
    static const char digits[] = "0123456789abcdef";
    std::string out = "<sha256:";
    for (int i = 0; i < 8; i++) {
      out += digits[digest.data()[i] >> 4];
      out += digits[digest.data()[i] & 15];
    }
    return out + ">";
  }

private:
  hosted::test::BootstrapContents bootstrap() const {
    hosted::test::BootstrapContents b;
    b.parameters = {{hostedremoteaccess::CapsClient::serviceKey(0), base()},
                    {"enterprise/portal-uri", base()}};
    b.bootstrapUris = {base() + "/btp"};
    b.configCount = 1;
    return b;
  }

  void writeBootstrap() {
    plat::MBuf<unsigned char> bed = hosted::test::makeBootstrapBed(bootstrap());
    std::ofstream out(dir_.file("bootstrap.bed"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bed.data()), bed.length());
  }

  void writeScript(const Options& options) {
    const Fault fault = options.fault;
    const std::string redirect =
        R"({"status": 302, "headers": {"Location": "com.ploxa.ploxaconnectsetup://install?state={query:state}&server=)" +
        serverTicket_ + "&viewer=" + viewerTicket_ + R"("}})";
    const std::string portal = fault == PortalError ? R"({"status": 500, "text": "down"})" : redirect;
    const std::string refused =
        R"({"status": 400, "json": {"errors": [{"code": "HTTPBadRequest", "field": "ticket"}]}})";
    std::string server = R"({"json": {"type": "server-join", "value": ")" + serverToken_ + R"("}})";
    if (fault == WrongTokenType)
      server = R"({"json": {"type": "viewer-session", "value": ")" + serverToken_ + R"("}})";
    std::string viewer = R"({"json": {"type": "viewer-session", "value": ")" + viewerToken_ + R"("}})";
    if (fault == RedeemRefused) server = viewer = refused;
    if (options.redirectRedeem)
      server = R"({"status": 307, "headers": {"Location": "https://e2e:)" + redirectPassword_ +
               R"(@127.0.0.1:{port0}/authentication/1.1/tickets/redeem?ticket=)" + serverTicket_ + R"("}}, )" +
               server;
    std::string redeem = "/authentication/1.1/tickets/redeem";
    std::string script =
        R"({"routes": [)"
        R"({"path": "/btp/0", "answers": [{"file": ")" + dir_.file("bootstrap.bed") +
        R"(", "headers": {"Content-Type": "application/vnd.tessaly.bed"}}]},)"
        R"({"method": "GET", "path": "/auth/download_first", "answers": [)" + portal + "]}," +
        R"({"method": "GET", "path": "/auth/sign_up/software_trial", "answers": [)" + portal + "]}," +
        R"({"method": "POST", "path": ")" + redeem + R"(", "body_json": {"ticket": ")" + serverTicket_ +
        R"("}, "answers": [)" +
        server + "]}," +
        R"({"method": "POST", "path": ")" + redeem + R"(", "body_json": {"ticket": ")" + viewerTicket_ +
        R"("}, "answers": [)" +
        viewer + "]}," +
        R"({"method": "POST", "path": ")" + redeem + R"(", "answers": [)" + refused + "]}" +
        "]}";
    std::string path = dir_.file("script.json");
    std::ofstream(path + ".tmp") << script;
    EXPECT_EQ(0, rename((path + ".tmp").c_str(), path.c_str()));
  }

  testsupport::TempDir dir_;
  testsupport::ChildProcess process_;
  std::string serverTicket_, viewerTicket_, serverToken_, viewerToken_, redirectPassword_;
  int port_ = 0;
  std::string error_;
};

}  // namespace e2e
