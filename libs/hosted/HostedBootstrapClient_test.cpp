/*
 * Tests BootstrapClient and its hosted transport against a local HTTP service scripted in JSON.
 * The cases cover: waiters of one URI share one GET and are answered last attached first; a waiter
 * destroyed by another's callback is skipped; a refused URI fails later; failure codes decide
 * blacklisting; and HostedBootstrapInfo reads a parameter from a served document. Outcomes records
 * each waiter's result as "first" or "second" plus the marker parameter or error code. runUntil
 * pumps the FdSelectManager until a condition holds or it gives up.
 */
#include "libs/hosted/HostedBootstrapClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/hosted/BootstrapProgress.h"
#include "libs/hosted/HostedBootstrapInfo.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/testdata/HostedFixture.h"
#include "testsupport/HostedService.h"
#include "testsupport/LoopTest.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"

namespace hosted {
namespace {

// Sets the app name during static initialisation, before any test builds a hosted configuration.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

// Every outcome of the waiters, in the order they arrived.
struct Outcomes : BootstrapRequestCallback {
  void bootstrapDone(BootstrapRequest* request, const plat::LinkedPtr<BootstrapConfig>& config) override {
    const char* marker = config->parameter("marker");
    // A configuration without the marker parameter records "-" in its place.
    seen.push_back(std::string(request == first ? "first " : "second ") + (marker ? marker : "-"));
  }
  void bootstrapFailed(BootstrapRequest* request, const HostedException& e) override {
    seen.push_back(std::string(request == first ? "first " : "second ") + e.code());
    codes.push_back(e.code());
    failsServer.push_back(HostedBootstrapException::failsServer(e));
  }
  BootstrapRequest* first = nullptr;
  std::vector<std::string> seen, codes;
  std::vector<bool> failsServer;
};

class HostedBootstrapClientTest : public ::testing::Test {
protected:
  HostedBootstrapClientTest()
      : config(test::makeHostedConfig(test::HostedConfigFields())), client(config, nullptr) {}

  // Writes an unsigned bootstrap document (served over HTTPS, so accepted
  // unsigned) with the parameters for the stand-in to answer with.
  std::string document(testsupport::HostedService& service,
                       std::vector<std::pair<std::string, std::string>> parameters) {
    test::BootstrapContents fields;
    fields.parameters = parameters;
    plat::MBuf<unsigned char> bed = test::makeBootstrapBed(fields);
    std::string path = service.file("bootstrap.bed");
    testsupport::writeFile(path, std::string(reinterpret_cast<const char*>(bed.data()),
                                             size_t(bed.length())));
    // The route answer sends the written file with the bed content type after a 0.3 s delay.
    return R"({"file": ")" + path +
           R"(", "headers": {"Content-Type": "application/vnd.tessaly.bed"}, "delay": 0.3})";
  }

  io::FdSelectManager manager;
  plat::LinkedPtr<HostedConfig> config;
  HostedClient client;
};

TEST_F(HostedBootstrapClientTest, WaitersOfOneUriShareOneGet) {
  testsupport::HostedService service("{}");
  service.setScript(R"({"routes": [{"prefix": "/btp/", "answers": [)" +
                    document(service, {{"marker", "m1"}}) + "]}]}");
  std::string uri = service.base() + "/btp/0";
  Outcomes outcomes;
  BootstrapRequest first(config.get(), &client, &outcomes, uri.c_str());
  // Both waiters exist before the loop runs, and a request starts only at the next pass, so the
  // second attaches to the same fetch.
  BootstrapRequest second(config.get(), &client, &outcomes, uri.c_str());
  outcomes.first = &first;
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return outcomes.seen.size() == 2; }, 30));
  // Delivery runs last attached first, so second hears before first.
  EXPECT_EQ((std::vector<std::string>{"second m1", "first m1"}), outcomes.seen);

  std::vector<testsupport::ServiceRequest> requests = service.requests();
  // A single GET served both waiters.
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("GET", requests[0].method);
  EXPECT_EQ("/btp/0", requests[0].target);
  EXPECT_EQ("close", requests[0].header("Connection"));
  // The bootstrap fetch carries no Authorization header, but the Tessaly-Business-Operation-ID
  // header is still sent.
  EXPECT_FALSE(requests[0].hasHeader("Authorization"));
  EXPECT_EQ("op-1234", requests[0].header("Tessaly-Business-Operation-ID"));
}

TEST_F(HostedBootstrapClientTest, AWaiterMayDestroyAnotherWaiterOfTheSameAnswer) {
  // Two users of one URI, where the first told tears down the other (as a
  // failed package may end its sibling): the other is not called.
  testsupport::HostedService service(R"({"default": {"status": 500, "delay": 0.3}})");
  std::string uri = service.base() + "/btp/0";
  struct Teardown : BootstrapRequestCallback {
    void bootstrapDone(BootstrapRequest*, const plat::LinkedPtr<BootstrapConfig>&) override { ++calls; }
    void bootstrapFailed(BootstrapRequest* request, const HostedException&) override {
      ++calls;
      if (request == second) victim.reset();
    }
    BootstrapRequest* second = nullptr;
    std::unique_ptr<BootstrapRequest> victim;
    int calls = 0;
  } outcomes;
  // victim attaches first and is therefore told last; the failure callback for second destroys it
  // before its turn.
  outcomes.victim.reset(new BootstrapRequest(config.get(), &client.bootstrapClient(), &outcomes, uri.c_str()));
  BootstrapRequest second(config.get(), &client.bootstrapClient(), &outcomes, uri.c_str());
  outcomes.second = &second;
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return outcomes.calls > 0; }, 30));
  // Runs another 200 ms so that a late call to the destroyed waiter would be counted.
  testsupport::runFor(manager, 200);
  EXPECT_EQ(1, outcomes.calls);
  EXPECT_FALSE(outcomes.victim);
}

TEST_F(HostedBootstrapClientTest, AUriTheClientRefusesFailsOnALaterPass) {
  Outcomes outcomes;
  // The HTTP client refuses an ftp URI, so the failure comes from the refused queue with the code
  // Network.
  BootstrapRequest request(config.get(), &client.bootstrapClient(), &outcomes, "ftp://127.0.0.1/btp/0");
  outcomes.first = &request;
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !outcomes.seen.empty(); }));
  EXPECT_EQ((std::vector<std::string>{"first Network"}), outcomes.seen);
}

TEST_F(HostedBootstrapClientTest, ServerErrorsAndNetworkFailuresBlacklistTheBaseOthersDoNot) {
  struct Case {
    const char* answer;
    const char* code;
    bool blacklisted;
  } cases[] = {
      {R"({"status": 500})", "HTTPInternalServerError", true},
      {R"({"action": "close"})", "Network", true},
      {R"({"status": 404})", "HTTPNotFound", false},
      {R"({"status": 503})", "HTTPServiceUnavailable", false},
  };
  testsupport::HostedService service("{}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    service.setScript(std::string(R"({"default": )") + c.answer + "}");
    std::string a = service.base() + "/a", b = service.base() + "/b";
    test::BootstrapContents fields;
    // Two bases with three indices each, read from one configuration.
    fields.bootstrapUris = {a, b};
    fields.configCount = 3;
    plat::MBuf<unsigned char> bed = test::makeBootstrapBed(fields);
    BootstrapProgress progress("host");
    progress.addConfig(BootstrapConfig(bed.data(), bed.length(), nullptr, nullptr, false));

    // a/1 is passed as preferred and comes out first, making it the current entry that
    // blacklistCurrent acts on.
    std::string current = progress.nextBootstrap((a + "/1").c_str());
    ASSERT_EQ(a + "/1", current);
    Outcomes outcomes;
    BootstrapRequest request(config.get(), &client.bootstrapClient(), &outcomes, current.c_str());
    ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !outcomes.codes.empty(); }, 30));
    EXPECT_EQ(c.code, outcomes.codes[0]);
    // What the bootstrap walk does with the failure.
    if (outcomes.failsServer[0]) progress.blacklistCurrent();

    // Draining progress_ counts what is left. Blacklisting a removes its two other indices;
    // otherwise both remain. b keeps all three either way.
    int leftOnA = 0, leftOnB = 0;
    while (progress.hasBootstrap()) {
      std::string next = progress.nextBootstrap(nullptr);
      // Comparing the base plus "/" counts only entries under that base.
      leftOnA += next.compare(0, a.size() + 1, a + "/") == 0;
      leftOnB += next.compare(0, b.size() + 1, b + "/") == 0;
    }
    EXPECT_EQ(c.blacklisted ? 0 : 2, leftOnA);
    EXPECT_EQ(3, leftOnB);
  }
}

struct InfoAnswers : HostedBootstrapInfoCallback {
  void bootstrapInfoReady(const char* value) override { values.push_back(value); }
  void bootstrapInfoFailed(const HostedException& e) override { values.push_back(e.str()); }
  std::vector<std::string> values;
};

TEST_F(HostedBootstrapClientTest, BootstrapInformationComesFromTheService) {
  testsupport::HostedService service("{}");
  service.setScript(R"({"routes": [{"prefix": "/btp/", "answers": [)" +
                    document(service, {{"enterprise/auth-uris", "https://auth.example"}}) + "]}]}");
  test::HostedConfigFields fields;
  fields.bootstrap.bootstrapUris = {service.base() + "/btp"};
  // A fresh configuration whose only Bootstrap base is the service, so HostedBootstrapInfo has one
  // URI to try.
  config = test::makeHostedConfig(fields);
  HostedClient hostedClient(config, nullptr);
  InfoAnswers answers;
  HostedBootstrapInfo info(config.get(), &hostedClient, &answers, "enterprise/auth-uris");
  // Called with no previous error and no delay.
  info.fetch(nullptr, 0);
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !answers.values.empty(); }, 30));
  EXPECT_EQ((std::vector<std::string>{"https://auth.example"}), answers.values);
  ASSERT_EQ(1u, service.requests().size());
  // The one request went to an index under /btp/.
  EXPECT_EQ(0u, service.requests()[0].path.find("/btp/"));
}

}  // namespace
}  // namespace hosted
