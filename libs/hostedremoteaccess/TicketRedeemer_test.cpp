/*
 * Drives TicketRedeemer against CapsFixture's scripted hosted service. It covers a plain
 * redemption and the exact request it sends, escaping of the ticket, failing over to another node
 * and keeping the one that worked, and the error codes of answers other than a 200 JSON object. It
 * also covers redirect limits, a network failure once six nodes have closed, and dropping or
 * cancelling a redemption in flight. Each test calls redeem, then runs the fixture's loop until
 * Outcome has been called.
 */
#include "libs/hostedremoteaccess/TicketRedeemer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "libs/hostedremoteaccess/testdata/CapsFixture.h"
#include "tqcore/base/plat/ConfigParameter.h"

namespace hostedremoteaccess {
namespace {

using test::CapsFixture;

// Compared with each request's target and quoted inside the expected retry log line.
const std::string Redeem = "/authentication/1.1/tickets/redeem";

// Counts every callback, so a test can check that exactly one arrived. A failure keeps the
// HostedException code, or "(not hosted)" for any other exception type, so that case shows as a
// code mismatch.
struct Outcome : TicketRedeemer::Callback {
  void ticketRedeemed(plat::JsonObject& answer) override {
    ++calls;
    type = answer.get("type")->asString()->str();
    value = answer.get("value")->asString()->str();
  }
  void ticketRedeemFailed(const plat::Exception& e) override {
    ++calls;
    const hosted::HostedException* h = dynamic_cast<const hosted::HostedException*>(&e);
    code = h ? h->code() : "(not hosted)";
    message = e.str();
  }
  int calls = 0;
  std::string type, value, code, message;
};

// The JSON text of a ticket, parsed back.
std::string ticketOf(const std::string& body) {
  // Parses a request body back and expects an object holding exactly one property, "ticket".
  plat::JsonReader reader(body.data(), int(body.size()));
  plat::JsonPtr root = plat::JsonValue::parse(reader, nullptr);
  EXPECT_EQ(1u, root->asObject()->properties.size());
  return root->asObject()->get("ticket")->asString()->str();
}

TEST(TicketRedeemer, RedeemsAtTheAuthenticationService) {
  CapsFixture f(1);
  f.setRoutes(R"({"method": "POST", "path": "/authentication/1.1/tickets/redeem",
                  "answers": [{"json": {"type": "server-join", "value": "join-token"}}]})");
  Outcome outcome;
  TicketRedeemer redeemer(f.caps.get(), &outcome);
  redeemer.redeem("abc");
  // Zero calls here shows the callback is deferred to the event loop.
  EXPECT_EQ(0, outcome.calls);  // never inside redeem
  ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
  EXPECT_EQ("server-join", outcome.type);
  EXPECT_EQ("join-token", outcome.value);

  std::vector<testsupport::ServiceRequest> sent = f.serviceRequests();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("POST", sent[0].method);
  EXPECT_EQ(Redeem, sent[0].target);
  EXPECT_EQ("abc", ticketOf(sent[0].body));
  // The JSON writer's own text, without a terminating NUL.
  EXPECT_EQ("{\n  \"ticket\":\"abc\"\n}", sent[0].body);
  EXPECT_EQ("application/json", sent[0].header("Content-Type"));
  // The fixture's configuration holds the bearer token "config-token", and it must not be sent on
  // this request.
  EXPECT_FALSE(sent[0].hasHeader("Authorization"));
  // Of the configuration's credentials record only the operation goes out.
  EXPECT_EQ("op-1234", sent[0].header("Tessaly-Business-Operation-ID"));
  // Still exactly one call after the loop stopped.
  EXPECT_EQ(1, outcome.calls);
}

TEST(TicketRedeemer, BodyEscapesTheTicket) {
  // A quote, a backslash and a newline must each come out escaped, and the text must parse back to
  // the same ticket.
  plat::MBuf<unsigned char> body = ticketRedeemBody("a\"b\\c\n");
  std::string text(reinterpret_cast<const char*>(body.data()), size_t(body.length()));
  EXPECT_EQ(std::string::npos, text.find('\0'));
  EXPECT_NE(std::string::npos, text.find(R"("a\"b\\c\n")")) << text;
  EXPECT_EQ("a\"b\\c\n", ticketOf(text));
}

TEST(TicketRedeemer, FailedNodeIsLeftForTheNextAndTheWorkingOneKept) {
  CapsFixture f(2);
  // Whichever node is asked first fails; the next one answers.
  f.setRoutes(R"({"path": "/authentication/1.1/tickets/redeem",
                  "answers": [{"status": 500}, {"json": {"type": "t", "value": "v"}}]})");
  // Captures the CapsRequest and CapsClient log lines so the order of recording, retrying and
  // recording again can be compared.
  testsupport::LogCapture log("testcap", "CapsRequest,CapsClient", 100);
  Outcome first;
  TicketRedeemer redeemer(f.caps.get(), &first);
  redeemer.redeem("t1");
  ASSERT_TRUE(f.run([&] { return first.calls > 0; }));
  EXPECT_EQ("v", first.value) << first.message;

  std::vector<testsupport::ServiceRequest> sent = f.serviceRequests();
  ASSERT_EQ(2u, sent.size());
  // The retry went to the other node, not the failing one again.
  EXPECT_NE(sent[0].node, sent[1].node);
  std::string failed = f.service.base(sent[0].node), worked = f.service.base(sent[1].node);
  EXPECT_EQ((std::vector<std::string>{
                "Recording new URL for enterprise/auth-uris: " + failed,
                "Retrying request for " + Redeem +
                    " with a new node, request failed: Hosted Application error: HTTP Internal Server Error",
                "Recording new URL for enterprise/auth-uris: " + worked}),
            log.texts());
  // The client now remembers the node that answered as the authentication service's URL.
  EXPECT_STREQ(worked.c_str(), f.caps->recordedUrl(CapsClient::Auth));

  // The next redemption goes straight to the node that worked.
  redeemer.redeem("t2");
  ASSERT_TRUE(f.run([&] { return first.calls > 1; }));
  sent = f.serviceRequests();
  ASSERT_EQ(3u, sent.size());
  // The third request goes to the same node as the successful second one, and there is still only
  // one bootstrap request: the configuration is not fetched again.
  EXPECT_EQ(sent[1].node, sent[2].node);
  EXPECT_EQ(1, f.bootstrapRequests());
}

TEST(TicketRedeemer, AnswersOtherThanAJsonObjectFailCleanly) {
  struct Case {
    const char* answer;
    const char* code;
    const char* message;
  } cases[] = {
      {R"({"status": 402, "json": {}})", "CAPSObsolete",
       "Hosted Application error: Software update required"},
      {R"({"status": 201, "json": {"type": "t", "value": "v"}})", "HTTPCreated",
       "Hosted Application error: HTTP Created"},
      {R"({"status": 400, "json": {"errors": [{"code": "BadTicket"}]}})", "HTTPBadRequest",
       "Hosted Application error: HTTP Bad Request"},
      {R"({"text": "<html></html>", "headers": {"Content-Type": "text/html"}})", "JSON",
       "Hosted Application error: Invalid JSON: Unknown Content-Type 'text/html'"},
      {R"({"json": [1, 2]})", "JSON", "Hosted Application error: Invalid JSON: Unexpected JSON type"},
      {R"({"text": "{\"type\":", "headers": {"Content-Type": "application/json"}})", "JSON",
       "Hosted Application error: Invalid JSON: "},
      {R"({"status": 308})", "CAPSBadRedirect", "Hosted Application error: Bad redirect"},
      // The only node fails: the node search ends with that failure.
      {R"({"status": 500})", "HTTPInternalServerError",
       "Hosted Application error: HTTP Internal Server Error"},
  };
  // One fixture serves every case; setRoutes replaces the script and each case gets a fresh
  // redeemer. A message must start with the expected text, so find must return 0.
  CapsFixture f(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    f.setRoutes(std::string(R"({"path": "/authentication/1.1/tickets/redeem", "answers": [)") +
                c.answer + "]}");
    Outcome outcome;
    TicketRedeemer redeemer(f.caps.get(), &outcome);
    redeemer.redeem("abc");
    ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
    EXPECT_EQ(c.code, outcome.code);
    EXPECT_EQ(0u, outcome.message.find(c.message)) << outcome.message;
    EXPECT_EQ(1, outcome.calls);
  }
}

TEST(TicketRedeemer, RedirectsAreBoundedAndKeepTheTicketSafe) {
  struct Case {
    const char* label;
    const char* location;  // null: no "Location"
    size_t requests;  // reaching the service
    const char* code;  // empty: redeemed
    const char* error;  // logged at the error level, empty: nothing
  } cases[] = {
      {"five followed, the sixth refused", "{base1}/authentication/1.1/tickets/redeem", 6,
       "CAPSBadRedirect", "Too many redirects"},
      {"not https", "http://127.0.0.1:{port2}/authentication/1.1/tickets/redeem", 1,
       "CAPSBadRedirect", "Redirect not secure"},
      {"an origin the bootstrap did not publish", "https://localhost:{port1}/other", 1,
       "CAPSBadRedirect", "Redirect would carry credentials to https://localhost:{port1}/other"},
      {"a published service node", "{base2}/other", 2, "", ""},
      {"no location", nullptr, 1, "CAPSBadRedirect", "Redirect missing Location header"},
  };
  // renewClients gives each case a client with nothing recorded. before marks where this case's
  // requests begin in the service's accumulated log.
  CapsFixture f(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    f.renewClients();
    size_t before = f.serviceRequests().size();
    std::string headers = c.location ? std::string(R"({"Location": ")") + c.location + R"("})" : "{}";
    // Node 1 answers every request with 307 and the case's headers; node 2 answers any path with a
    // redeemable object.
    f.setRoutes(R"({"node": 1, "answers": [{"status": 307, "headers": )" + headers +
                R"(}]}, {"node": 2, "answers": [{"json": {"type": "t", "value": "v"}}]})");
    // Start at node 1; both nodes are published.
    f.caps->recordNewUrl(CapsClient::Auth, f.service.base(1).c_str(), 60,
                         {{"enterprise/auth-uris", f.published}});
    testsupport::LogCapture log("testcap", "CapsRequest", 0);
    Outcome outcome;
    TicketRedeemer redeemer(f.caps.get(), &outcome);
    redeemer.redeem("secret-ticket");
    ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
    EXPECT_EQ(c.code, outcome.code) << outcome.message;
    std::vector<testsupport::ServiceRequest> sent = f.serviceRequests();
    // Cases: redirecting to node 1's own path: 1 first request plus 5 followed = 6. Not https, an
    // unpublished origin and a missing Location: 1 request each. A redirect to published node 2: 2
    // requests, then success.
    EXPECT_EQ(c.requests, sent.size() - before);
    // Every request sent so far, across all cases, carried the ticket unchanged, redirects
    // included.
    for (const testsupport::ServiceRequest& r : sent) EXPECT_EQ("secret-ticket", ticketOf(r.body));
    std::string error = c.error;
    size_t port = error.find("{port1}");
    // 7 is the length of "{port1}", which is replaced by node 1's real port.
    if (port != std::string::npos) error.replace(port, 7, std::to_string(f.service.port(1)));
    EXPECT_EQ(error.empty() ? std::vector<std::string>() : std::vector<std::string>{error},
              log.texts());
  }
}

// Seven published nodes all close the connection, yet only six distinct nodes are tried before the
// failure is reported as code "Network".
TEST(TicketRedeemer, AllNodesClosingIsANetworkFailureAfterSixNodes) {
  CapsFixture f(7);
  f.setRoutes(R"({"path": "/authentication/1.1/tickets/redeem", "answers": [{"action": "close"}]})");
  Outcome outcome;
  TicketRedeemer redeemer(f.caps.get(), &outcome);
  redeemer.redeem("abc");
  ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
  EXPECT_EQ("Network", outcome.code);
  EXPECT_EQ(0u, outcome.message.find("Hosted Application error: Network failure: ")) << outcome.message;
  std::vector<testsupport::ServiceRequest> sent = f.serviceRequests();
  ASSERT_EQ(6u, sent.size());
  std::set<int> nodes;
  for (const testsupport::ServiceRequest& r : sent) nodes.insert(r.node);
  EXPECT_EQ(6u, nodes.size());
}

TEST(TicketRedeemer, OnlyTheLatestRedemptionIsAnsweredAndDestroyingCancels) {
  CapsFixture f(1);
  // Answers go out in arrival order. The first and third are delayed 0.3 s, so the second answer
  // arrives before the first.
  f.setRoutes(R"({"path": "/authentication/1.1/tickets/redeem",
                  "answers": [{"json": {"type": "t", "value": "first"}, "delay": 0.3},
                              {"json": {"type": "t", "value": "second"}},
                              {"json": {"type": "t", "value": "third"}, "delay": 0.3}]})");
  Outcome outcome;
  TicketRedeemer redeemer(f.caps.get(), &outcome);
  redeemer.redeem("one");
  // Waiting until the first request has reached the service makes the second redeem drop a
  // redemption that is really in flight.
  ASSERT_TRUE(f.run([&] { return f.serviceRequests().size() == 1; }));
  redeemer.redeem("two");
  ASSERT_TRUE(f.run([&] { return outcome.calls > 0; }));
  EXPECT_EQ("second", outcome.value);
  // Keeps the loop running so that a late answer to the dropped request would show up as a second
  // call.
  testsupport::runFor(f.manager, 600);
  EXPECT_EQ(1, outcome.calls);

  Outcome dropped;
  std::unique_ptr<TicketRedeemer> gone(new TicketRedeemer(f.caps.get(), &dropped));
  gone->redeem("three");
  ASSERT_TRUE(f.run([&] { return f.serviceRequests().size() == 3; }));
  // Destroying the redeemer after its request has arrived but before the delayed answer must
  // cancel the request, so no callback follows.
  gone.reset();
  testsupport::runFor(f.manager, 500);
  EXPECT_EQ(0, dropped.calls);
}

}  // namespace
}  // namespace hostedremoteaccess
