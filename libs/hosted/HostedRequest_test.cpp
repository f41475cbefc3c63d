/*
 * Tests hosted::HostedRequest against a local scripted service (testsupport::HostedService) driven
 * by an io::FdSelectManager event loop. Each fixture test builds a HostedClient from a test
 * configuration with useConfig, sends one request with run, and checks the Outcome callback
 * against what the service recorded. The dump tests capture every log record and check that no
 * secret text appears while the expected "<redacted>" markers do. The format tests call
 * JsonFormatCallback and BedFormatCallback directly, and the last tests cover timeoutMs and
 * encodePrincipal. The fixture destructor unsets both parameters, so a level or time-out set in
 * one test does not leak into the next.
 */
#include "libs/hosted/HostedRequest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "libs/hosted/BedText.h"
#include "libs/hosted/BedValue.h"
#include "libs/hosted/BedWriter.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedException.h"
#include "libs/hosted/testdata/HostedFixture.h"
#include "testsupport/HostedService.h"
#include "testsupport/LoggedValueCases.h"
#include "testsupport/LoopTest.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SecretName.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace hosted {
namespace {

// The User-Agent names the application.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

// Wraps the characters of text as a byte buffer of length int(text.size()), for request bodies and
// format inputs alike; an empty text gives a zero-length buffer, which is what run passes for a
// request without a body.
plat::MBuf<unsigned char> bytes(const std::string& text) {
  return plat::MBuf<unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                   int(text.size()));
}

// 36 lower-case characters with dashes, version 4, RFC 4122 variant.
bool isV4Uuid(const std::string& s) {
  // The length is checked first, so the fixed indexes 14 and 19 used at the end are always in
  // range.
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    // Dashes must sit exactly at 8, 13, 18 and 23, giving groups of 8-4-4-4-12 characters, and
    // nowhere else.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (s[i] == '-')) return false;
    // Only digits and lower-case a to f pass, so an upper-case UUID is rejected; the cast keeps
    // isdigit defined for bytes above 127.
    if (!dash && !isdigit(static_cast<unsigned char>(s[i])) && (s[i] < 'a' || s[i] > 'f')) return false;
  }
  // Index 14 holds the version, which must be 4, and index 19 the variant, which must be one of 8,
  // 9, a or b.
  return s[14] == '4' && strchr("89ab", s[19]) != nullptr;
}

// Records what each callback saw; done + failed is run's stop condition, and the separate counts
// let a test check that exactly one callback came.
struct Outcome : HostedRequestCallback {
  void requestDone(HostedRequest*, const plat::MBuf<unsigned char>& b, const char* type) override {
    ++done;
    // Copies by length, so the body needs no terminating zero and may contain zero bytes.
    body.assign(reinterpret_cast<const char*>(b.data()), size_t(b.length()));
    // A null content type is stored as "(none)" so that tests can compare plain strings.
    contentType = type ? type : "(none)";
  }
  void requestFailed(HostedRequest*, const plat::Exception& e) override {
    ++failed;
    // Wrapping in a HostedException lets the tests read code(); a refused 201, for example, gives
    // "HTTPCreated" and a closed connection "Network".
    error.reset(new HostedException(HostedException::Application, e, nullptr));
  }
  bool acceptStatus(HostedRequest*, int s) override {
    status = s;
    // With acceptOnly 0 every status goes to requestDone; with acceptOnly 200, an answer of 500 is
    // refused, so requestFailed receives an http::HttpError instead.
    return s == acceptOnly || acceptOnly == 0;
  }
  int acceptOnly = 0;  // 0: every status
  int done = 0, failed = 0, status = 0;
  std::string body, contentType;
  std::unique_ptr<HostedException> error;
};

class HostedRequestTest : public ::testing::Test {
protected:
  // Unset at level 10, the level at which the tests set these parameters with setParam.
  ~HostedRequestTest() override {
    HostedRequest::timeoutParam().unset(10, false);
    HostedRequest::dumpParam().unset(10, false);
  }

  void useConfig(const test::HostedConfigFields& fields) {
    // The old client is dropped first, so it is gone before the configuration it was built from is
    // replaced.
    client.reset();
    config = test::makeHostedConfig(fields);
    // The fixture's JsonFormatCallback is what formats every dumped body in the dump tests.
    client.reset(new HostedClient(config, &format));
  }

  // Runs one request to its end and answers its outcome.
  std::unique_ptr<Outcome> run(const std::string& url, bool authenticate = false,
                               const char* method = "GET", const std::string& body = "",
                               const char* contentType = "application/json",
                               int acceptOnly = 0) {
    // Kept on the heap so the outcome outlives the request, which is destroyed when run returns.
    std::unique_ptr<Outcome> outcome(new Outcome);
    outcome->acceptOnly = acceptOnly;
    // The credentials are views into config, which outlives the constructor as HostedCredentials
    // requires.
    HostedRequest request(client.get(), url.c_str(), outcome.get(), HostedCredentials(*config),
                          authenticate, method, bytes(body), contentType);
    request.start();
    // Turns the loop until one callback has run or the limit of 30 runs out; on expiry the failure
    // names the url and the outcome returns with both counts at zero, and destroying the request
    // at scope end aborts it.
    EXPECT_TRUE(testsupport::runUntil(
        manager, [&] { return outcome->done + outcome->failed > 0; }, 30))
        << url;
    return outcome;
  }

  io::FdSelectManager manager;
  JsonFormatCallback format;
  plat::LinkedPtr<HostedConfig> config;
  std::unique_ptr<HostedClient> client;
};

// One service answers every case; each case builds a new client from its own user, password and
// token.
TEST_F(HostedRequestTest, HeadersCarryAuthorisationOperationAndActionIds) {
  testsupport::HostedService service(R"({"default": {"json": {"ok": 1}}})");
  struct Case {
    const char* label;
    const char* user;
    const char* password;
    const char* token;
    bool authenticate;
    // Null means the request must carry no Authorization header at all.
    const char* authorization;  // null: no header
  } cases[] = {
      {"token", "", "", "tok-1", true, "Bearer tok-1"},
      {"token and password", "", "pw:1", "tok-1", true, "Bearer tok-1:cHc6MQ=="},
      {"password only: Basic", "alice", "pw", "", true, "Basic YWxpY2U6cHc="},
      {"nothing", "", "", "", true, nullptr},
      {"unauthenticated with a token", "", "pw", "tok-1", false, nullptr},
  };
  // Starts empty, so the first case's check against it passes whenever the ID is non-empty; later
  // cases need a new ID each time.
  std::string previousAction;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::HostedConfigFields fields;
    fields.user = c.user;
    fields.password = c.password;
    fields.bearerToken = c.token;
    // A new client per case, so each request is built from that case's credentials.
    useConfig(fields);
    std::unique_ptr<Outcome> outcome = run(service.base() + "/h", c.authenticate);
    EXPECT_EQ(1, outcome->done);
    std::vector<testsupport::ServiceRequest> requests = service.requests();
    ASSERT_FALSE(requests.empty());
    const testsupport::ServiceRequest& r = requests.back();
    // BED first, then JSON, then anything at the lower weight 0.5.
    EXPECT_EQ("application/vnd.tessaly.bed, application/json, */*;q=0.5", r.header("Accept"));
    // The test configuration's operation ID, sent on every request whether authenticated or not.
    EXPECT_EQ("op-1234", r.header("Tessaly-Business-Operation-ID"));
    std::string action = r.header("Tessaly-API-Action-ID");
    EXPECT_TRUE(isV4Uuid(action)) << action;
    EXPECT_NE(previousAction, action);
    previousAction = action;
    // The last case has a token but authenticate false, so even a configured token must not
    // produce the header.
    if (c.authorization)
      EXPECT_EQ(c.authorization, r.header("Authorization"));
    else
      EXPECT_FALSE(r.hasHeader("Authorization")) << r.header("Authorization");
  }
}

// Checks the POST body and headers on the wire and then how acceptStatus splits answers between
// requestDone and requestFailed.
TEST_F(HostedRequestTest, BodiesAndAnswersReachTheCallback) {
  // The /json answer is chunked, so the body the callback sees must be the reassembled whole.
  testsupport::HostedService service(R"({"routes": [
      {"path": "/json", "answers": [{"status": 200, "json": {"a": [1, 2]}, "chunked": true}]},
      {"path": "/created", "answers": [{"status": 201, "json": {}}]},
      {"path": "/bad", "answers": [{"status": 400,
          "json": {"errors": [{"code": "Invalid", "field": "ticket"}]}}]},
      {"path": "/error", "answers": [{"status": 500}]},
      {"path": "/gateway", "answers": [{"status": 502}]},
      {"path": "/close", "answers": [{"action": "close"}]}]})");
  useConfig(test::HostedConfigFields());

  // An unauthenticated POST with a JSON body; it must arrive unchanged with its Content-Type.
  std::unique_ptr<Outcome> posted =
      run(service.base() + "/json", false, "POST", "{\"ticket\": \"x\"}", "application/json");
  EXPECT_EQ(1, posted->done);
  EXPECT_EQ(200, posted->status);
  EXPECT_EQ("application/json", posted->contentType);
  EXPECT_EQ("{\"a\": [1, 2]}", posted->body);
  testsupport::ServiceRequest sent = service.requests().back();
  EXPECT_EQ("POST", sent.method);
  EXPECT_EQ("{\"ticket\": \"x\"}", sent.body);
  EXPECT_EQ("application/json", sent.header("Content-Type"));
  // Headers go out in the case-blind order of their names.
  std::string names;
  // Joins the recorded header names in the order the service received them.
  for (const auto& h : sent.headers) names += h.first + " ";
  EXPECT_EQ("Accept Content-Length Content-Type Host Tessaly-API-Action-ID "
            "Tessaly-Business-Operation-ID User-Agent ",
            names);

  // The holder's acceptStatus decides; a refused status fails with its code.
  struct Case {
    // Each case pairs a path with the single status to accept and the expected outcome and error
    // code.
    const char* path;
    int acceptOnly;
    bool done;
    const char* code;
  } cases[] = {
      {"/bad", 0, true, nullptr},
      {"/created", 200, false, "HTTPCreated"},
      {"/error", 200, false, "HTTPInternalServerError"},
      {"/gateway", 200, false, "HTTPBadGateway"},
      {"/close", 0, false, "Network"},
  };
  // /bad is accepted because acceptOnly is 0, so even a 400 goes to requestDone; 201, 500 and 502
  // are refused by acceptOnly 200 and fail with their HTTP code; the closed connection fails as
  // "Network".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // No body, so the null content type is never used.
    std::unique_ptr<Outcome> o = run(service.base() + c.path, false, "GET", "", nullptr, c.acceptOnly);
    EXPECT_EQ(c.done ? 1 : 0, o->done);
    EXPECT_EQ(c.done ? 0 : 1, o->failed);
    if (c.code) {
      ASSERT_TRUE(o->error);
      EXPECT_STREQ(c.code, o->error->code()) << o->error->str();
    }
  }
  // Runs /bad again to check that the refused-free 400 answer carries its body and status to
  // requestDone.
  std::unique_ptr<Outcome> bad = run(service.base() + "/bad");
  EXPECT_EQ(400, bad->status);
  EXPECT_NE(std::string::npos, bad->body.find("\"field\": \"ticket\"")) << bad->body;
}

TEST_F(HostedRequestTest, AServiceThatNeverAnswersTimesOut) {
  testsupport::HostedService service(R"({"default": {"action": "hang"}})");
  useConfig(test::HostedConfigFields());
  // One second at level 10; the fixture destructor puts back the default of 15.
  HostedRequest::timeoutParam().setParam("1", 10);
  std::unique_ptr<Outcome> o = run(service.base() + "/slow");
  EXPECT_EQ(1, o->failed);
  ASSERT_TRUE(o->error);
  // A time-out reaches the holder as a transport failure, which the wrapper reports as "Network".
  EXPECT_STREQ("Network", o->error->code()) << o->error->str();
}

TEST_F(HostedRequestTest, ClientCertificateOfTheConfigurationIsPresented) {
  testsupport::HostedService::Options options;
  // The service demands a client certificate under this CA.
  options.clientCa = "root.crt";
  testsupport::HostedService service(R"({"default": {"json": {}}})", 1, options);
  struct Case {
    const char* label;
    const char* key;
    const char* presented;
  } cases[] = {
      {"key without password", "client.key", "Test Client"},
      {"key that needs a password", "rsa-enc.pem", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::HostedConfigFields fields;
    fields.clientCertificate = "client.crt";
    fields.clientKey = c.key;
    useConfig(fields);
    EXPECT_EQ(1, run(service.base() + "/c")->done);
    EXPECT_EQ(c.presented, service.requests().back().clientCert);
  }
}

// Only the leaf with its intermediate chain is accepted; a wrong host name, an expired certificate
// or a self-signed one must fail the handshake.
TEST_F(HostedRequestTest, OnlyTheVendorsCertificatesForTheRightHostAreTrusted) {
  useConfig(test::HostedConfigFields());
  struct Case {
    const char* cert;
    const char* chain;
    bool done;
  } cases[] = {
      {"leaf", "inter.crt", true},
      {"other", "inter.crt", false},    // another host name
      {"expired", "inter.crt", false},  // outside its validity
      {"self", "", false},              // not under the vendor's root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cert);
    testsupport::HostedService::Options options;
    options.cert = c.cert;
    options.chain = c.chain;
    testsupport::HostedService service(R"({"default": {"json": {}}})", 1, options);
    std::unique_ptr<Outcome> o = run(service.base() + "/t");
    EXPECT_EQ(c.done ? 1 : 0, o->done);
    if (!c.done) {
      ASSERT_TRUE(o->error);
      EXPECT_STREQ("Network", o->error->code()) << o->error->str();
      // The handshake fails before any request line is sent, so the service records nothing.
      EXPECT_TRUE(service.requests().empty());
    }
  }
}

// The constructor itself throws, so start is never reached and nothing is sent to the address.
TEST_F(HostedRequestTest, AuthenticatedRequestsMustUseHttps) {
  useConfig(test::HostedConfigFields());
  Outcome outcome;
  EXPECT_THROW(HostedRequest(client.get(), "http://127.0.0.1:9/x", &outcome, HostedCredentials(),
                             true, "GET", plat::MBuf<unsigned char>(), nullptr),
               plat::AssertionFail);
}

// Runs three exchanges at dump level 2 and checks the captured log for every secret, then checks
// which levels dump at all.
TEST_F(HostedRequestTest, DumpShowsExchangesWithoutSecrets) {
  // Started with an empty script so file() can give a path inside it before the real script, which
  // names that path, is set.
  testsupport::HostedService service("{}");
  test::HostedConfigFields fields;
  fields.bearerToken = "BEARER-SECRET-1";
  fields.password = "PASSWORD-SECRET-2";
  useConfig(fields);

  // A BED map with two secret members and one ordinary member, served as a file to test BED body
  // redaction.
  BedMap credentials;
  credentials.set("cloud/my-secret", std::make_shared<BedString>("MY-SECRET-3"));
  credentials.set("cloud/principal-password", std::make_shared<BedString>("PRINCIPAL-SECRET-4"));
  credentials.set("cloud/principal", std::make_shared<BedString>("shown-principal"));
  plat::MBuf<unsigned char> bed = encodeBed(credentials);
  std::string bedFile = service.file("credentials.bed");
  testsupport::writeFile(bedFile, std::string(reinterpret_cast<const char*>(bed.data()),
                                              size_t(bed.length())));
  service.setScript(R"({"routes": [
      {"path": "/redeem", "answers": [{"json": {"type": "join", "value": "TOKEN-SECRET-5"},
                                       "headers": {"Set-Cookie": "sid=COOKIE-SECRET-6"}}]},
      {"path": "/bed", "answers": [{"file": ")" + bedFile + R"(",
                                    "headers": {"Content-Type": "application/vnd.tessaly.bed"}}]},
      {"path": "/empty", "answers": [{}]}]})");

  // Every source of the run, not only the dump's own.
  testsupport::LogCapture log("testcap", "*", 110);
  // Level 2 dumps every request and answer with their headers.
  HostedRequest::dumpParam().setParam("2", 10);
  // Authenticated with both token and password, so the Authorization header holds the token and
  // the encoded password.
  EXPECT_EQ(1, run(service.base() + "/redeem", true, "POST", "{\"ticket\": \"TICKET-SECRET-7\"}")->done);
  EXPECT_EQ(1, run(service.base() + "/bed", true)->done);
  // Basic authorisation from a user and password.
  fields.bearerToken.clear();
  fields.user = "alice";
  useConfig(fields);
  // Query values in the dumped address must be redacted, including the harmless x=1.
  EXPECT_EQ(1, run(service.base() + "/empty?ticket=QUERY-SECRET-8&x=1", true)->done);
  std::string all;
  for (const testsupport::LogRecord& r : log.records()) all += r.text + "\n";
  // Each plain secret and the encoded Authorization forms must be absent from every record of
  // every source.
  for (const char* secret : {"BEARER-SECRET-1", "UETDV4aOMvMyP5RBTuXMDTF=", "MY-SECRET-3",
                             "PRINCIPAL-SECRET-4", "TOKEN-SECRET-5", "COOKIE-SECRET-6",
                             "TICKET-SECRET-7", "PASSWORD-SECRET-2",
                             "YWmjD6W1SRDZG4yUIzCuN8LEMbNLNFK=", "QUERY-SECRET-8"})
    EXPECT_EQ(std::string::npos, all.find(secret)) << secret << " in\n" << all;
  // The markers prove the redacted members and headers were dumped rather than left out.
  for (const char* shown : {"Authorization: <redacted>", "Set-Cookie: <redacted>",
                            "\"ticket\":\"<redacted>\"", "\"value\":\"<redacted>\"",
                            "\"type\":\"join\"", "\"cloud/my-secret\" \"<redacted>\"",
                            "\"cloud/principal\" \"shown-principal\"", "Request data for",
                            "Response data for", "Tessaly-Business-Operation-ID: op-1234",
                            "/empty?ticket=<redacted>&x=<redacted>"})
    EXPECT_NE(std::string::npos, all.find(shown)) << shown << " not in\n" << all;

  // Level 1 shows only exchanges with a body; levels other than 1 and 2
  // show nothing.
  auto dumped = [&] {
    // Counts dump records: those from "HostedRequest" at level 30 or below.
    int n = 0;
    for (const testsupport::LogRecord& r : log.records())
      n += r.level <= 30 && r.source == "HostedRequest";
    return n;
  };
  struct Case {
    const char* level;
    const char* path;
    bool shown;
  } cases[] = {
      {"1", "/empty", false}, {"1", "/bed", true}, {"3", "/empty", false}, {"3", "/bed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("level ") + c.level + " " + c.path);
    // Each case changes the level before its own request; only the count's growth matters.
    HostedRequest::dumpParam().setParam(c.level, 10);
    int before = dumped();
    EXPECT_EQ(1, run(service.base() + c.path)->done);
    // Compared with the count before the request, since earlier records remain in the capture.
    EXPECT_EQ(c.shown, dumped() > before);
  }
}

// Checks that addresses in redirect headers and in a JSON answer are redacted in the dump.
TEST_F(HostedRequestTest, DumpRedactsTheAddressesOfARedirect) {
  testsupport::HostedService service(R"({"routes": [
      {"path": "/moved", "answers": [{"status": 302,
          "headers": {"Location": "https://u:pw@localhost/other?ticket=T#frag",
                      "Refresh": "0; url=https://localhost/r?state=STATE-SECRET-1",
                      "Link": "<https://localhost/l?code=CODE-SECRET-2>; rel=next"},
          "json": {"next": "https://localhost/n?ticket=BODY-SECRET-3#frag",
                   "alt": "see https://USER-SECRET-4:pw@localhost/"}}]}]})");
  useConfig(test::HostedConfigFields());
  testsupport::LogCapture log("testcap", "*", 110);
  HostedRequest::dumpParam().setParam("2", 10);
  // The 302 reaches requestDone as the answer itself, since acceptOnly is 0.
  std::unique_ptr<Outcome> outcome = run(service.base() + "/moved");
  EXPECT_EQ(1, outcome->done);
  EXPECT_EQ(302, outcome->status);
  std::string all;
  for (const testsupport::LogRecord& r : log.records()) all += r.text + "\n";
  // The user part, query values and the fragment must all be gone from the log.
  for (const char* secret : {"u:pw", "ticket=T", "#frag", "STATE-SECRET-1", "CODE-SECRET-2",
                             "BODY-SECRET-3", "USER-SECRET-4"})
    EXPECT_EQ(std::string::npos, all.find(secret)) << secret << " in\n" << all;
  // The redacted forms keep scheme, host and path; the Location fragment is dropped entirely.
  for (const char* shown : {"Location: https://<redacted>@localhost/other?ticket=<redacted>",
                            "Refresh: 0; url=https://localhost/r?state=<redacted>",
                            "Link: <https://localhost/l?code=<redacted>>; rel=next",
                            "\"next\":\"https://localhost/n?ticket=<redacted>\""})
    EXPECT_NE(std::string::npos, all.find(shown)) << shown << " not in\n" << all;
}

// Seconds times 1000 while that fits an int; 2147484 gives 2147484000, above INT_MAX 2147483647,
// so it is clamped.
TEST(HostedRequestSettings, TimeoutInMilliseconds) {
  struct Case {
    int seconds;
    int ms;
  } cases[] = {{0, 0}, {15, 15000}, {2147483, 2147483000}, {2147484, INT_MAX}, {3000000, INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(c.ms, HostedRequest::timeoutMs(c.seconds)) << c.seconds;
  // The defaults, which hold only because each fixture test unsets what it set.
  EXPECT_EQ(15, HostedRequest::timeoutParam().getInt());
  EXPECT_EQ(0, HostedRequest::dumpParam().getInt());
}

TEST(HostedRequestFormat, BodiesThatDoNotParseAreDescribed) {
  JsonFormatCallback json;
  // Compares the 24 characters of the JSON prefix; what follows is the parse error.
  EXPECT_EQ(0, strncmp("<not JSON-encoded data: ", json.format("application/json", bytes("{")).str(), 24));
  // A BED content type is handed to BedFormatCallback even by the JSON callback, so the BED prefix
  // of 23 characters appears.
  EXPECT_EQ(0, strncmp("<not BED-encoded data: ",
                       json.format("application/vnd.tessaly.bed", bytes("{")).str(), 23));
  // Secrets nested in arrays and objects, names compared ignoring case.
  std::string text = json.format(nullptr, bytes(R"({"a": [{"AccessToken": "s1"}], "b": {"password": "s2"}})")).str();
  EXPECT_EQ(std::string::npos, text.find("s1")) << text;
  EXPECT_EQ(std::string::npos, text.find("s2")) << text;
}

TEST(HostedRequestFormat, AddressesInBodiesAreRedacted) {
  JsonFormatCallback json;
  // A scheme other than https, in an array nested in an object, is redacted too.
  std::string text =
      json.format(nullptr, bytes(R"(["https://u:pw@h/a?ticket=J1#J2", {"b": ["ploxa://h/?state=J3"]}])")).str();
  for (const char* secret : {"u:pw", "J1", "J2", "J3"})
    EXPECT_EQ(std::string::npos, text.find(secret)) << secret << " in " << text;
  // The user part and query value are redacted, and the fragment removed.
  EXPECT_NE(std::string::npos, text.find("\"https://<redacted>@h/a?ticket=<redacted>\"")) << text;

  // The same checks in BED: an address in a map member and in a sequence.
  BedMap map;
  map.set("cloud/next", std::make_shared<BedString>("https://h/b?ticket=B1"));
  std::shared_ptr<BedSeq> uris = std::make_shared<BedSeq>();
  uris->append(std::make_shared<BedString>("https://u:B2@h/c"));
  uris->append(std::make_shared<BedString>("https://h/plain"));
  map.set("btp/bootstrap-uris", uris);
  // The plain address without secrets stays as it was.
  text = BedFormatCallback::instance().format("application/vnd.tessaly.bed", encodeBed(map)).str();
  for (const char* secret : {"B1", "B2"})
    EXPECT_EQ(std::string::npos, text.find(secret)) << secret << " in " << text;
  for (const char* shown : {"https://h/b?ticket=<redacted>", "https://<redacted>@h/c", "https://h/plain"})
    EXPECT_NE(std::string::npos, text.find(shown)) << shown << " not in " << text;
}

TEST(HostedRequestFormat, CredentialMembersAndAddressesWithoutASchemeAreHidden) {
  // Each secret is marked "S<n>"; what must stay readable has no mark.
  const char* body = R"({"passphrase": "S1", "pwd": "S2", "auth": "S3", "apiKey": "S4",
      "session": "S5", "signature": "S6", "cookie": "S7", "authorization": "Basic S8",
      "credentials": {"pass": "S9", "user": "S10"}, "oauthState": ["S11"],
      "proxy": "//u:S12@h/p?ticket=S13", "via": "u:S14@proxy:3128", "next": "/cb?ticket=S15",
      "note": "go to cb?code=S16 now", "status": "active", "type": "join", "colour": "#00ff00"})";
  // The content type contains "json", so the JSON formatter handles it.
  std::string text = JsonFormatCallback().format("application/json", bytes(body)).str();
  // Finding "S1" also catches S10 to S16, so each absence check is at least as strict as intended.
  for (int n = 1; n <= 16; n++)
    EXPECT_EQ(std::string::npos, text.find("S" + std::to_string(n))) << n << " in " << text;
  // Whole secret objects and arrays become one "<redacted>" string; ordinary values, including a
  // hash-leading colour, stay.
  for (const char* shown : {"\"credentials\":\"<redacted>\"", "\"oauthState\":\"<redacted>\"",
                            "\"proxy\":\"//<redacted>@h/p?ticket=<redacted>\"",
                            "\"via\":\"<redacted>@proxy:3128\"", "\"next\":\"/cb?ticket=<redacted>\"",
                            "\"note\":\"go to cb?code=<redacted> now\"", "\"status\":\"active\"",
                            "\"type\":\"join\"", "\"colour\":\"#00ff00\""})
    EXPECT_NE(std::string::npos, text.find(shown)) << shown << " not in " << text;

  // The same in BED, a secret member's map hidden whole.
  BedMap map;
  // A secret name hides the string, and a secret map member is hidden whole with its inner member.
  map.set("cloud/passphrase", std::make_shared<BedString>("B1"));
  std::shared_ptr<BedMap> inner = std::make_shared<BedMap>();
  inner->set("user/name", std::make_shared<BedString>("B2"));
  map.set("cloud/credentials", inner);
  map.set("cloud/proxy", std::make_shared<BedString>("u:B3@proxy:3128"));
  map.set("cloud/status", std::make_shared<BedString>("ready"));
  // The address without a scheme keeps its host and port after its user part is redacted.
  text = BedFormatCallback::instance().format("application/vnd.tessaly.bed", encodeBed(map)).str();
  for (const char* secret : {"B1", "B2", "B3"})
    EXPECT_EQ(std::string::npos, text.find(secret)) << secret << " in " << text;
  for (const char* shown : {"\"cloud/credentials\" \"<redacted>\"", "<redacted>@proxy:3128", "ready"})
    EXPECT_NE(std::string::npos, text.find(shown)) << shown << " not in " << text;
}

// Each member of a body, JSON or BED, is written as a value of its name.
TEST(HostedRequestFormat, NamedValuesAreWrittenAsEveryWriterWritesThem) {
  // Builds a JSON object and a BED map of the same shared cases, plus the map the BED dump should
  // equal.
  plat::JsonObject object;
  BedMap map, expected;
  for (const testsupport::LoggedValueCase& c : testsupport::loggedValueCases()) {
    object.properties.push_back({plat::String(c.name), plat::JsonPtr(new plat::JsonString(c.value))});
    map.set(c.name, std::make_shared<BedString>(c.value));
    expected.set(c.name, std::make_shared<BedString>(c.logged));
  }
  // Serialises the object so the formatter receives JSON text.
  plat::String body = object.toString();
  std::string text = JsonFormatCallback().format("application/json", bytes(body.str())).str();
  // Parses the dump back so values can be compared one by one.
  plat::JsonReader reader(text.data(), int(text.size()));
  plat::JsonPtr parsed = plat::JsonValue::parse(reader, nullptr);
  plat::JsonObject* logged = dynamic_cast<plat::JsonObject*>(parsed.get());
  ASSERT_NE(nullptr, logged) << text;
  // Same count and order as the cases, so index i pairs each logged value with its case.
  ASSERT_EQ(testsupport::loggedValueCases().size(), logged->properties.size()) << text;
  for (size_t i = 0; i < logged->properties.size(); i++) {
    const testsupport::LoggedValueCase& c = testsupport::loggedValueCases()[i];
    plat::JsonString* value = dynamic_cast<plat::JsonString*>(logged->properties[i].value.get());
    ASSERT_NE(nullptr, value) << c.name;
    EXPECT_EQ(std::string(c.logged), value->str()) << c.name << ": " << c.value;
  }

  // The BED dump must equal the readable text of the map holding the expected logged values.
  EXPECT_EQ(std::string(BedText(expected).str()),
            BedFormatCallback::instance().format("application/vnd.tessaly.bed", encodeBed(map)).str());
}

TEST(HostedRequestFormat, EveryCredentialNameHidesItsMemberAtAnyDepth) {
  // Every word the secret-name check knows, tested as part of a longer member name.
  for (const std::string& word : io::secretNameWords()) {
    SCOPED_TRACE(word);
    std::string upper = word;
    // Upper-casing checks that the name match ignores case.
    for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
    // A member named with the word, in a member named without one, in an
    // array: its whole value (an object here) goes.
    std::string body = R"({"outer": [{"x_)" + upper + R"(_y": {"n": "V1"}, "plain": "shown"}]})";
    std::string text = JsonFormatCallback().format("application/json", bytes(body)).str();
    EXPECT_EQ(std::string::npos, text.find("V1")) << text;
    EXPECT_NE(std::string::npos, text.find("\"x_" + upper + "_y\":\"<redacted>\"")) << text;
    EXPECT_NE(std::string::npos, text.find("\"plain\":\"shown\"")) << text;

    std::shared_ptr<BedMap> inner = std::make_shared<BedMap>();
    std::shared_ptr<BedSeq> secret = std::make_shared<BedSeq>();
    secret->append(std::make_shared<BedString>("V2"));
    // The BED secret member holds a sequence, which must be hidden whole.
    inner->set(("cloud/" + word).c_str(), secret);
    inner->set("cloud/plain", std::make_shared<BedString>("shown"));
    BedMap map;
    map.set("cloud/outer", inner);
    text = BedFormatCallback::instance().format("application/vnd.tessaly.bed", encodeBed(map)).str();
    EXPECT_EQ(std::string::npos, text.find("V2")) << text;
    // BED dumps write a member as its quoted name and quoted value separated by a space.
    EXPECT_NE(std::string::npos, text.find("\"cloud/" + word + "\" \"<redacted>\"")) << text;
    EXPECT_NE(std::string::npos, text.find("shown")) << text;
  }
}

// Letters and digits stay; anything else becomes "_" and unpadded URL-safe Base64 of the bytes.
TEST(EncodePrincipal, PlainNamesStayOthersBecomeUrlSafeBase64) {
  struct Case {
    const char* name;
    const char* encoded;
  } cases[] = {
      {"Alice42", "Alice42"}, {"", ""}, {"a.b", "_YS5i"}, {"a b?", "_YSBiPw"}, {"\xff\xfe", "___4"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.encoded, encodePrincipal(c.name).str()) << c.name;
  // A null name throws the assertion rather than encoding anything.
  EXPECT_THROW(encodePrincipal(nullptr), plat::AssertionFail);
}

}  // namespace
}  // namespace hosted
