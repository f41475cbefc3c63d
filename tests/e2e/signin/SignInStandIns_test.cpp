// The sign-in road's stand-ins against the project's own clients: the test
// "CloudConfig.pkg" configures the hosted client as the wizard loads it,
// the tickets redeem to the tokens the packages expect, the fake browser
// follows the portal's redirect and hands the application's URI on, and no
// secret reaches the stand-ins' logs or records.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/hosted/HostedClient.h"
#include "libs/hosted/VendorConfig.h"
#include "libs/hostedremoteaccess/CapsClient.h"
#include "libs/hostedremoteaccess/LoadCloudConfig.h"
#include "libs/hostedremoteaccess/TicketRedeemer.h"
#include "testsupport/LoopTest.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tests/e2e/signin/SignInService.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace {

using e2e::SignInService;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Used for every log and record check below, because the secrets are random and can only be looked
// for as substrings.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The hosted client and caps client the wizard makes, from the test
// package in a data directory of the test's own.
struct Cloud {
  // The application name and the system config directory are set before loadCloudConfig, so the
  // package written into data is the one loaded. The directory is cleared right after, so later
  // code does not read this test's directory.
  explicit Cloud(const SignInService& service) {
    os::AppInfo::setApp("ploxaconnectsetup");
    EXPECT_TRUE(service.writeCloudConfig(data.file("CloudConfig.pkg")));
    os::AppInfo::setSysConfigDir(data.path().c_str());
    plat::LogSrc log("SignInTest");
    // The config loaded from the package is moved from the returned owner into the LinkedPtr that
    // the hosted client and caps client share.
    config = plat::LinkedPtr<hosted::HostedConfig>(
        hostedremoteaccess::loadCloudConfig(log, nullptr).release());
    os::AppInfo::setSysConfigDir(nullptr);
    client.reset(new hosted::HostedClient(config, nullptr));
    caps.reset(new hostedremoteaccess::CapsClient(config, client.get()));
  }
  // caps holds client.get() as a raw pointer, so it is reset first and never outlives the client.
  ~Cloud() {
    caps.reset();
    client.reset();
  }
  io::FdSelectManager manager;
  TempDir data;
  plat::LinkedPtr<hosted::HostedConfig> config;
  std::unique_ptr<hosted::HostedClient> client;
  std::unique_ptr<hostedremoteaccess::CapsClient> caps;
};

// Both callbacks set done, so runUntil in redeem stops on success and on failure alike. Only the
// fields of the outcome that happened are filled.
struct Redeemed : hostedremoteaccess::TicketRedeemer::Callback {
  // Reads the "type" and "value" members of the answer as strings, for comparison with the
  // service's scripted tokens.
  void ticketRedeemed(plat::JsonObject& answer) override {
    done = true;
    type = answer.get("type")->asString()->str();
    value = answer.get("value")->asString()->str();
  }
  void ticketRedeemFailed(const plat::Exception& e) override {
    done = true;
    error = e.str();
  }
  bool done = false;
  std::string type, value, error;
};

// The redeemer lives only in this frame, so the loop of cloud.manager is run here until a callback
// fires, with 60 as the limit. If the limit passes, the returned copy still has done false and
// every string empty.
Redeemed redeem(Cloud& cloud, const char* ticket) {
  Redeemed result;
  hostedremoteaccess::TicketRedeemer redeemer(cloud.caps.get(), &result);
  redeemer.redeem(ticket);
  EXPECT_TRUE(testsupport::runUntil(cloud.manager, [&] { return result.done; }, 60)) << ticket;
  return result;
}

TEST(SignInStandIns, ThePackagePointsTheWizardAtTheServiceAndTheTicketsRedeem) {
  SignInService service;
  ASSERT_EQ("", service.error());
  Cloud cloud(service);
  EXPECT_EQ(service.base(), std::string(hosted::portalUri.str()));

  Redeemed server = redeem(cloud, service.serverTicket().c_str());
  EXPECT_EQ("", server.error);
  EXPECT_EQ("server-join", server.type);
  EXPECT_EQ(service.serverToken(), server.value);
  Redeemed viewer = redeem(cloud, service.viewerTicket().c_str());
  EXPECT_EQ("viewer-session", viewer.type);
  EXPECT_EQ(service.viewerToken(), viewer.value);
  // "X9" matches neither ticket's body_json route, so it falls through to the service's last route
  // and gets 400 with an error document.
  Redeemed other = redeem(cloud, "X9");
  EXPECT_NE("", other.error);

  // The log shows which ticket came, never the ticket or a token.
  std::vector<std::string> bodies;
  for (const auto& r : service.requests())
    if (r.path == "/authentication/1.1/tickets/redeem") bodies.push_back(r.body);
  // Three redemptions were made in order (server, viewer, other), so the first two logged bodies
  // must carry the digests of those tickets.
  ASSERT_EQ(3u, bodies.size());
  EXPECT_TRUE(contains(bodies[0], SignInService::redacted(service.serverTicket()))) << bodies[0];
  EXPECT_TRUE(contains(bodies[1], SignInService::redacted(service.viewerTicket()))) << bodies[1];
  std::string log = readFile(service.logPath());
  // The raw tickets and tokens must appear nowhere in the log file, not only in the bodies.
  for (const std::string& secret : {service.serverTicket(), service.viewerTicket(), service.serverToken(),
                                    service.viewerToken()})
    EXPECT_FALSE(contains(log, secret)) << secret;
}

// RedeemRefused must reach the failure callback with no type. WrongTokenType still succeeds and
// reports "viewer-session", so the redeemer passes the type on to its caller unchecked.
TEST(SignInStandIns, ScriptedFaultsReachTheRedeemer) {
  struct Case {
    SignInService::Fault fault;
    std::string type;
    bool fails;
  } cases[] = {{SignInService::RedeemRefused, "", true},
               {SignInService::WrongTokenType, "viewer-session", false}};
  for (const Case& c : cases) {
    SignInService::Options options;
    options.fault = c.fault;
    // Each case builds its own service and cloud, with fresh tickets and tokens.
    SignInService service(options);
    ASSERT_EQ("", service.error());
    Cloud cloud(service);
    Redeemed server = redeem(cloud, service.serverTicket().c_str());
    EXPECT_EQ(c.fails, !server.error.empty()) << server.error;
    EXPECT_EQ(c.type, server.type);
  }
}

// The fake browser with a recording stand-in for the executable.
struct Browser {
  Browser() {
    mkdir(dir.file("rec").c_str(), 0755);
    writeFile(dir.file("exe"), "#!/bin/sh\necho \"$*\" > " + dir.file("exe.args") +
                                   "\numask 077\ncat > " + dir.file("exe.stdin") + "\n");
    chmod(dir.file("exe").c_str(), 0755);
  }
  // Runs the browser on url; its exit status.
  int open(const std::string& url) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("TQ_FAKE_BROWSER_CA", testsupport::testPkiFile("root.crt").c_str(), 1);
      setenv("TQ_FAKE_BROWSER_RECORDS", dir.file("rec").c_str(), 1);
      setenv("TQ_FAKE_BROWSER_EXE", dir.file("exe").c_str(), 1);
      std::string script = testsupport::sourceFile("tests/e2e/signin/fake_browser.sh");
      execl("/bin/sh", "sh", script.c_str(), url.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string records() const { return readFile(dir.file("rec/browser.txt")); }
  // Waits (at most a minute) until the records hold part.
  bool waitFor(const std::string& part) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      if (access(dir.file("rec/browser.txt").c_str(), F_OK) == 0 && contains(records(), part))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  TempDir dir;
};

TEST(SignInStandIns, TheBrowserFollowsThePortalsRedirectAndHandsTheUriOn) {
  SignInService service;
  ASSERT_EQ("", service.error());
  for (const char* path : {"/auth/download_first", "/auth/sign_up/software_trial"}) {
    SCOPED_TRACE(path);
    Browser browser;
    // A fixed state, so it can be found in the handed-on URI and shown to be absent from the
    // service's log.
    const std::string state = "Ab3_-xYz09q";
    ASSERT_EQ(0, browser.open(service.base() + path + "?state=" + state));
    ASSERT_TRUE(browser.waitFor("handoff status=0")) << browser.records();
    // "-uri -" makes the URI arrive on standard input, so the tickets never show in the process's
    // arguments.
    EXPECT_EQ("-uri -\n", readFile(browser.dir.file("exe.args")));
    EXPECT_EQ("com.ploxa.ploxaconnectsetup://install?state=" + state + "&server=" + service.serverTicket() +
                  "&viewer=" + service.viewerTicket() + "\n",
              readFile(browser.dir.file("exe.stdin")));
    // The records keep the steps (open, redirect, handoff) but show the state and both tickets
    // only as "<redacted>".
    EXPECT_EQ("open uid=" + std::to_string(geteuid()) + " " + service.base() + path +
                  "?state=<redacted>\n"
                  "redirect com.ploxa.ploxaconnectsetup://install?state=<redacted>&server=<redacted>"
                  "&viewer=<redacted>\n"
                  "handoff status=0\n",
              browser.records());
    const auto requests = service.requests();
    ASSERT_FALSE(requests.empty());
    // The service logs the state as its digest form, redacted(state), not as the browser's
    // "<redacted>".
    EXPECT_EQ(std::string(path) + "?state=" + SignInService::redacted(state), requests.back().target);
    EXPECT_FALSE(contains(readFile(service.logPath()), state));
  }
}

TEST(SignInStandIns, TheBrowserLeavesOtherAddressesAndFailedPortalsAlone) {
  SignInService::Options options;
  options.fault = SignInService::PortalError;
  SignInService service(options);
  ASSERT_EQ("", service.error());
  Browser browser;
  // With PortalError the portal answers 500, and the browser still exits 0 but records that no
  // redirect came.
  ASSERT_EQ(0, browser.open(service.base() + "/auth/download_first?state=s"));
  ASSERT_TRUE(browser.waitFor("no redirect status=500")) << browser.records();
  ASSERT_EQ(0, browser.open("https://www.ploxa.example/hc?x=1"));
  EXPECT_TRUE(browser.waitFor("refused https://www.ploxa.example/hc?x=<redacted>"));
  EXPECT_NE(0, access(browser.dir.file("exe.args").c_str(), F_OK));
}

}  // namespace
