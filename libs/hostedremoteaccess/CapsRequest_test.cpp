/*
 * Runs CapsRequest against the fixture's service nodes and bootstrap information, recording each
 * outcome through Outcome. The tests cover "Retry-After" waits and their cap and count, when
 * another node is tried and up to what setting, proxy refusals, credentials on the wire or
 * missing, an unusable service address, and deleting a waiting request. Each test waits on the
 * event loop until the user has heard the outcome, then checks what the service nodes received.
 */
#include "libs/hostedremoteaccess/CapsRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/hostedremoteaccess/CapsException.h"
#include "libs/hostedremoteaccess/testdata/CapsFixture.h"
#include "testsupport/ConnectProxy.h"
#include "testsupport/LoopTest.h"
#include "tqcore/base/http/ProxySettings.h"
#include "tqcore/base/plat/ConfigParameter.h"

namespace hostedremoteaccess {
namespace {

using test::CapsFixture;

// Counts callbacks so that a test can check that exactly one outcome arrives. It also records
// every status offered to acceptStatus.
struct Outcome : CapsRequestCallback {
  void requestDone(CapsRequest*, const plat::MBuf<unsigned char>& b, const char* type) override {
    ++calls;
    body.assign(reinterpret_cast<const char*>(b.data()), size_t(b.length()));
    // "(none)" stands for a null content type, so that the comparison stays on strings.
    contentType = type ? type : "(none)";
  }
  void requestFailed(CapsRequest*, const hosted::HostedException& e) override {
    ++calls;
    code = e.code();
    proxyCode = e.proxyErrorCode();
    message = e.str();
  }
  bool acceptStatus(CapsRequest*, int s) override {
    statuses.push_back(s);
    // Only 200 is accepted, so any other final status arrives in requestFailed with its HTTP code.
    return s == 200;
  }
  int calls = 0;
  std::string body, contentType, code, proxyCode, message;
  std::vector<int> statuses;
};

TEST(CapsRequest, WaitsAsAskedUpToTheCapOnTheSameNode) {
  // With a fake clock, waits of up to a minute pass at once when advanced.
  testsupport::FakeClock clock;
  CapsFixture f(2);
  f.setRoutes(R"({"path": "/a", "answers": [{"status": 503, "headers": {"Retry-After": "120"}},
                                            {"status": 503, "headers": {"Retry-After": "1"}},
                                            {"json": {"ok": 1}}]})");
  // Captures the request's log lines, so that each asked-for wait can be read back.
  testsupport::LogCapture log("testcap", "CapsRequest", 100);
  Outcome outcome;
  CapsRequest request(f.caps.get(), CapsClient::Auth, "/a", &outcome);
  request.start();
  // Each wait is asked for, runs out one millisecond later than checked,
  // and asks the same node again.
  const int waits[] = {60000, 1000};
  for (size_t i = 0; i < 2; i++) {
    std::string asked = "Retrying request for /a in " + std::to_string(waits[i]) + "ms";
    ASSERT_TRUE(f.run([&] { return log.texts().size() == i + 1; }));
    EXPECT_EQ(asked, log.texts().back());
    // One millisecond short of the wait, nothing may be sent. The last millisecond then lets the
    // retry go out.
    clock.advanceMs(waits[i] - 1);
    testsupport::runFor(f.manager, 300);
    EXPECT_EQ(i + 1, f.serviceRequests().size());
    clock.advanceMs(1);
  }
  ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
  EXPECT_EQ(R"({"ok": 1})", outcome.body);
  EXPECT_EQ("application/json", outcome.contentType);
  EXPECT_STREQ("application/json", request.responseHeader("content-type"));
  EXPECT_EQ(200, request.status());
  std::vector<testsupport::ServiceRequest> sent = f.serviceRequests();
  ASSERT_EQ(3u, sent.size());
  // Waiting never changes nodes. All three answers come from the first one.
  EXPECT_EQ(sent[0].node, sent[1].node);
  EXPECT_EQ(sent[0].node, sent[2].node);
}

TEST(CapsRequest, TheThirdTooManyRequestsReachesTheUser) {
  CapsFixture f(1);
  // The same 429 with a zero wait answers every time. Two retries are allowed, and the third
  // answer is reported.
  f.setRoutes(R"({"path": "/a", "answers": [{"status": 429, "headers": {"Retry-After": "0"}}]})");
  Outcome outcome;
  CapsRequest request(f.caps.get(), CapsClient::Auth, "/a", &outcome);
  request.start();
  ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
  EXPECT_EQ("HTTPTooManyRequests", outcome.code);
  // Answers that were retried never reach acceptStatus. Only the final 429 does.
  EXPECT_EQ(std::vector<int>{429}, outcome.statuses);
  EXPECT_EQ(3u, f.serviceRequests().size());
}

TEST(CapsRequest, NewNodesOnlyForServerAndNetworkFailuresUpToTheSetting) {
  struct Case {
    const char* answer;
    size_t nodes;  // asked, each once
    // The code, checked as the outcome's code, that requestFailed reports.
    const char* code;
  } cases[] = {
      {R"({"status": 500})", 2, "HTTPInternalServerError"},
      // An unusable "Retry-After": 503 moves on, 429 is reported.
      {R"({"status": 503, "headers": {"Retry-After": "-5"}})", 2, "HTTPServiceUnavailable"},
      {R"({"status": 429, "headers": {"Retry-After": "soon"}})", 1, "HTTPTooManyRequests"},
      {R"({"status": 400})", 1, "HTTPBadRequest"},
  };
  struct TwoNodes {
    // Limits each request to two nodes for this test only. The destructor unsets the setting
    // again.
    TwoNodes() { CapsRequest::maxAttemptsParam().setParam("2", 10); }
    ~TwoNodes() { CapsRequest::maxAttemptsParam().unset(10, false); }
  } setting;
  CapsFixture f(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Forgetting the recorded node makes each case start from the bootstrap information, not from
    // where the previous case ended.
    f.caps->forgetUrl(CapsClient::Auth);
    f.setRoutes(std::string(R"({"path": "/a", "answers": [)") + c.answer + "]}");
    size_t before = f.serviceRequests().size();
    Outcome outcome;
    CapsRequest request(f.caps.get(), CapsClient::Auth, "/a", &outcome);
    request.start();
    ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
    // Runs on after the outcome, so that a second callback or a late request would be caught.
    testsupport::runFor(f.manager, 300);
    EXPECT_EQ(1, outcome.calls);
    EXPECT_EQ(c.code, outcome.code);
    std::vector<testsupport::ServiceRequest> sent = f.serviceRequests();
    ASSERT_EQ(before + c.nodes, sent.size());
    if (c.nodes == 2) {
      // A retried failure must go to a different node.
      EXPECT_NE(sent[before].node, sent[before + 1].node);
    }
    // The last answer reaches the user's acceptStatus.
    EXPECT_EQ(1u, outcome.statuses.size());
  }
}

// The test proxy installed as the HTTP client's proxy while the object
// lives.
class ProxyInUse : public http::ProxySettingsSource {
public:
  explicit ProxyInUse(const testsupport::ConnectProxy& proxy) : proxy_(proxy) {
    // A process-wide setting, so the destructor clears it for the tests that follow.
    http::proxySettingsSource() = this;
  }
  ~ProxyInUse() override { http::proxySettingsSource() = nullptr; }
  bool useKeychain() override { return false; }
  plat::String getProxyServer() override {
    // Points the HTTP client at the local test proxy's port. No proxy user or password is given.
    return plat::String(("http://127.0.0.1:" + std::to_string(proxy_.port())).c_str());
  }
  plat::String getUserName() override { return plat::String(); }
  plat::SecureString getPassword() override { return plat::SecureString(); }

private:
  const testsupport::ConnectProxy& proxy_;
};

TEST(CapsRequest, ProxyRefusalsEndTheRequestAtOnce) {
  struct Case {
    const char* answers;
    const char* proxyCode;  // null: the failure is left to other nodes
  } cases[] = {
      {"403", "ConnectDenied"},
      {"407", "AuthenticationRequired"},
      {"502", nullptr},
  };
  CapsFixture f(2);
  testsupport::ConnectProxy proxy("user:pw");
  ProxyInUse inUse(proxy);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    // Each case starts from fresh clients with node 1 recorded, so start() goes straight to the
    // proxy without a bootstrap fetch.
    f.renewClients();
    f.caps->recordNewUrl(CapsClient::Auth, f.service.base(1).c_str(), 60,
                         {{"enterprise/auth-uris", f.published}});
    proxy.setAnswers(c.answers);
    Outcome outcome;
    CapsRequest request(f.caps.get(), CapsClient::Auth, "/a", &outcome);
    request.start();
    ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
    EXPECT_EQ(1, outcome.calls);
    if (c.proxyCode) {
      EXPECT_EQ("Network", outcome.code);
      EXPECT_EQ(c.proxyCode, outcome.proxyCode) << outcome.message;
      // A refusal ends the request after the single connect, before any other node.
      EXPECT_EQ(1, proxy.connects());
    } else {
      EXPECT_GT(proxy.connects(), 1);
    }
    // Every attempt stops at the proxy, so no service node receives a request.
    EXPECT_TRUE(f.serviceRequests().empty());
  }
}

TEST(CapsRequest, CredentialsOnTheWireAndMissingOnes) {
  CapsFixture f(1);
  f.setRoutes(R"({"path": "/a", "answers": [{"json": {}}]})");
  struct Case {
    const char* token;
    const char* user;
    const char* authorization;
  } cases[] = {{"tok-1", nullptr, "Bearer tok-1"}, {nullptr, "alice", "Basic YWxpY2U6cHc="}};
  for (const Case& c : cases) {
    Outcome outcome;
    CapsRequest request(f.caps.get(), CapsClient::Auth, "/a", &outcome, "POST");
    if (c.token) request.setBearerToken(c.token);
    if (c.user) request.setBasicCredentials(c.user, "pw");
    // Runs in a death-test child, so this request in the test keeps the credentials set just
    // above.
    EXPECT_DEATH(request.setBasicCredentials("once", "only"), "!credPdr");
    request.start();
    ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
    // The bearer token is sent as given. Basic credentials go through the HTTP client's
    // setCredentials and arrive in this encoded form.
    EXPECT_EQ(c.authorization, f.serviceRequests().back().header("Authorization"));
  }

  // Required but missing: nothing is sent.
  struct Empty : CapsCredProvider {
    using CapsCredProvider::CapsCredProvider;
    bool getBearerToken(plat::SecureString&) override { return false; }
    bool getBasicCredentials(plat::SecureString&, plat::SecureString&) override { return false; }
  } provider(f.caps.get());
  size_t before = f.serviceRequests().size();
  Outcome outcome;
  // Credentials required, and a provider that has none of either kind.
  CapsRequest request(&provider, CapsClient::Auth, "/a", &outcome, true);
  request.start();
  ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
  EXPECT_EQ("CAPSNoCreds", outcome.code);
  EXPECT_EQ("Hosted Application error: Credentials required but not available", outcome.message);
  // The failure comes from the no-credentials timer, so nothing reaches a node.
  EXPECT_EQ(before, f.serviceRequests().size());
}

TEST(CapsRequest, AServiceAddressThatIsNotHttpsIsSkipped) {
  // The only published service address uses http, so the bootstrap information skips it and has
  // nothing left.
  CapsFixture f(1, "http://127.0.0.1:{port1}");
  Outcome outcome;
  CapsRequest request(f.caps.get(), CapsClient::Auth, "/a", &outcome);
  request.start();
  ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
  EXPECT_EQ("Hosted Bootstrap error: Illegal service scheme 'http'", outcome.message);
  EXPECT_TRUE(f.serviceRequests().empty());
  // The rejected address is never recorded, because recording follows the scheme check.
  EXPECT_EQ(nullptr, f.caps->recordedUrl(CapsClient::Auth));
}

TEST(CapsRequest, DeletingAWaitingRequestEndsIt) {
  CapsFixture f(1);
  f.setRoutes(R"({"path": "/a", "answers": [{"status": 503, "headers": {"Retry-After": "1"}}]})");
  Outcome outcome;
  // Held by pointer so the request can be deleted while its retry timer is running.
  std::unique_ptr<CapsRequest> request(new CapsRequest(f.caps.get(), CapsClient::Auth, "/a", &outcome));
  request->start();
  ASSERT_TRUE(f.run([&] { return f.serviceRequests().size() == 1; }));
  testsupport::runFor(f.manager, 300);
  request.reset();
  // Longer than the one-second wait. If deleting had not ended the request, a second request or a
  // callback would appear here.
  testsupport::runFor(f.manager, 1500);
  EXPECT_EQ(0, outcome.calls);
  EXPECT_EQ(1u, f.serviceRequests().size());
}

}  // namespace
}  // namespace hostedremoteaccess
