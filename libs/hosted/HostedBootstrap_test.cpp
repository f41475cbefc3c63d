/*
 * Exercises HostedBootstrap on an event loop, mostly against a ScriptedBootstrapClient whose
 * requests the test answers or fails one by one, and once against a local HTTP service. Fixture
 * builds a HostedConfig from a cloud configuration package carrying the given initial bootstrap
 * section, then the walk. start() begins the walk and next() asks for one more discovery URI; each
 * ends in a discovered or failed report on the callback. settle() runs the loop until a report or
 * a new request appears, and answer() and fail() act on the newest request before settling. The
 * global "_HostedBootstrapMaxAttempts" parameter is set per case and unset afterwards.
 */
#include "libs/hosted/HostedBootstrap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/hosted/BootstrapCache.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/testdata/BootstrapSign.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hosted/testdata/ScriptedBootstrapClient.h"
#include "libs/hosted/testdata/HostedFixture.h"
#include "testsupport/HostedService.h"
#include "testsupport/LogCapture.h"
#include "testsupport/LoopTest.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Time.h"

using namespace hosted;
using hosted::test::BootstrapContents;
using ScriptedClient = hosted::test::ScriptedBootstrapClient;

namespace {

// Sets the application name during static initialization, before any test runs. The comma
// expression lets the call sit in a namespace-scope initializer.
const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

// Every report as "discovered <uri>" or "failed <code>: <message>".
struct Reports : HostedBootstrapCallback {
  std::vector<std::string> items;
  void discovered(const char* uri) override { items.push_back(std::string("discovered ") + uri); }
  void failed(const HostedException& e) override {
    items.push_back(std::string("failed ") + e.code() + ": " + e.str());
  }
};

// The failure a scripted server returns for a missing document. Unlike a network or server error,
// it leaves that server's other indexes to be tried.
HostedException notFound() {
  return HostedException(HostedException::Bootstrap, "HTTPNotFound", "HTTP status 404 (Not Found)");
}

// A bootstrap section: the server bases, how many numbered documents each base serves (requests go
// to base + "/" + index, e.g. "/0" with count 1), and the discovery URI to report.
BootstrapContents configOf(std::vector<std::string> bases, int count, std::string discovery) {
  BootstrapContents contents;
  contents.bootstrapUris = std::move(bases);
  contents.configCount = count;
  contents.discoveryUri = std::move(discovery);
  return contents;
}

// The tests set it at priority 50 and unset it at the same priority.
plat::ConfigParameter& maxAttempts() {
  plat::ConfigParameter* p = plat::Configuration::global().findParam("_HostedBootstrapMaxAttempts", true);
  EXPECT_NE(nullptr, p);
  return *p;
}

struct Fixture {
  io::FdSelectManager manager{true};
  testsupport::TempDir dir;
  os::PersistentStoreFile store{dir.path().c_str()};
  std::unique_ptr<HostedConfig> config;
  std::unique_ptr<ScriptedClient> client;
  Reports reports;
  // Held by pointer so a test can destroy the walk mid-run.
  std::unique_ptr<HostedBootstrap> walk;

  explicit Fixture(const BootstrapContents& initial) {
    hosted::test::CloudConfigContents contents;
    contents.certificates = {hosted::test::readPkiFile("root.crt")};
    contents.bootstrap = initial;
    plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
    config.reset(new HostedConfig("user", pkg, &store, nullptr, nullptr, "op"));
    client.reset(new ScriptedClient(config.get()));
    walk.reset(new HostedBootstrap(config.get(), client.get(), &reports));
  }

  // Runs the loop until a report arrives or a request is sent.
  void settle() {
    // Both counts are taken first, so the wait stops on the first new event of either kind.
    size_t reported = reports.items.size(), sentBefore = client->sent.size();
    ASSERT_TRUE(testsupport::runUntil(manager, [&] {
      return reports.items.size() > reported || client->sent.size() > sentBefore;
    }));
  }
  // Answers the newest request with a configuration and settles.
  void answer(const BootstrapContents& contents) {
    plat::MBuf<unsigned char> body = hosted::test::makeBootstrapBed(contents);
    // requestDone delivers the answer to the walk, and settle then waits for whatever the walk
    // does next.
    client->requestDone(client->sent.back().id, body.data(), body.length());
    settle();
  }
  // Fails the newest request and settles.
  void fail(const HostedException& e) {
    client->requestFailed(client->sent.back().id, e);
    settle();
  }
  // URIs of every request so far, in the order they were sent.
  std::vector<std::string> sentUris() const {
    std::vector<std::string> uris;
    for (const auto& s : client->sent) uris.push_back(s.uri);
    return uris;
  }
};

// The report once the attempt limit is used up, whatever the last server failure was.
const std::string LimitReached =
    "failed BTPBootstrapLimit: Hosted Bootstrap error: Gave up after too many attempts";

TEST(HostedBootstrap, ReportsTheInitialDiscoveryUriThenFetchesMore) {
  Fixture f(configOf({"https://s1/btp"}, 1, "https://d0/"));
  f.walk->start();
  EXPECT_TRUE(f.reports.items.empty()) << "reported from inside start";
  // The initial discovery URI is reported from the loop, without any request.
  f.settle();
  EXPECT_TRUE(f.client->sent.empty());

  // Only next() goes to the network, to the one initial base at index 0.
  f.walk->next();
  f.settle();
  EXPECT_EQ(f.sentUris(), std::vector<std::string>{"https://s1/btp/0"});
  // The answer names s2 and d1: d1 is reported, and s2 is where the next request goes.
  f.answer(configOf({"https://s2/btp"}, 1, "https://d1/"));
  f.walk->next();
  f.settle();
  f.answer(configOf({"https://s3/btp"}, 1, "https://d2/"));
  EXPECT_EQ(f.reports.items,
            (std::vector<std::string>{"discovered https://d0/", "discovered https://d1/",
                                      "discovered https://d2/"}));
  // Two requests for three reports, the first report having come from the initial configuration.
  EXPECT_EQ(f.sentUris(), (std::vector<std::string>{"https://s1/btp/0", "https://s2/btp/0"}));
}

TEST(HostedBootstrap, EndsInOneFailure) {
  struct Case {
    const char* name;
    std::vector<std::string> bases;
    int maxAttempts;
    size_t requests;
    std::string report;
    // The walk's last log line, "<level> <text>".
    std::string lastLog;
  } cases[] = {
      {"one attempt allowed", {"https://s1/btp", "https://s2/btp"}, 1, 1, LimitReached,
       "30 Hosted Bootstrap error: HTTP status 404 (Not Found)"},
      {"two attempts allowed", {"https://s1/btp", "https://s2/btp", "https://s3/btp"}, 2, 2,
       LimitReached, "30 Hosted Bootstrap error: HTTP status 404 (Not Found)"},
      {"every server failed", {"https://s1/btp", "https://s2/btp"}, 6, 2,
       "failed HTTPNotFound: Hosted Bootstrap error: HTTP status 404 (Not Found)",
       "30 Bootstrap failed"},
      {"no server at all", {}, 6, 0,
       "failed BTPNoBootstrap: Hosted Bootstrap error: No more Bootstrap servers",
       "30 Bootstrap failed"},
  };
  // With the limit reached, the walk reports LimitReached and logs the last failure. Otherwise it
  // reports the last failure itself, or BTPNoBootstrap when there is no server, and logs
  // "Bootstrap failed".
  testsupport::LogCapture log("walkcap", "HostedBootstrap", 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    maxAttempts().setParam(std::to_string(c.maxAttempts).c_str(), 50);
    Fixture f(configOf(c.bases, 1, ""));
    f.walk->start();
    // Every request is failed with 404 until the single report arrives.
    f.settle();
    while (f.reports.items.empty()) f.fail(notFound());
    EXPECT_EQ(f.client->sent.size(), c.requests);
    EXPECT_EQ(f.reports.items, std::vector<std::string>{c.report});
    ASSERT_FALSE(log.levelTexts().empty());
    EXPECT_EQ(log.levelTexts().back(), c.lastLog);
    // Unset before the restart below, so the second start runs without the one-attempt limit.
    maxAttempts().unset(50, false);

    // A new start counts the attempts afresh.
    if (c.maxAttempts == 1) {
      f.walk->start();
      f.settle();
      // The second start sends a request of its own, bringing the total to two.
      EXPECT_EQ(f.client->sent.size(), 2u);
    }
  }
}

TEST(HostedBootstrap, ServerFailuresSkipTheServersOtherIndexes) {
  struct Case {
    const char* code;
    size_t requests;
  } cases[] = {{"Network", 2}, {"HTTPInternalServerError", 2}, {"HTTPNotFound", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Fixture f(configOf({"https://s1/btp", "https://s2/btp"}, 2, ""));
    f.walk->start();
    f.settle();
    while (f.reports.items.empty()) f.fail(HostedException(HostedException::Bootstrap, c.code, nullptr));
    EXPECT_EQ(f.client->sent.size(), c.requests);
    // The first failed server is asked once only when it is down.
    std::string first = f.client->sent[0].uri.substr(0, 14);
    size_t asked = 0;
    for (const std::string& uri : f.sentUris()) asked += uri.compare(0, 14, first) == 0;
    // Half the requests went to the first server: 1 of 2, or 2 of 4.
    EXPECT_EQ(asked, c.requests / 2);
  }
}

TEST(HostedBootstrap, AnAnswerRetiresItsSlotOfTheSameConfiguration) {
  Fixture f(configOf({"https://s1/btp", "https://s2/btp"}, 2, ""));
  f.walk->start();
  f.settle();
  // The first request is answered; the last character of its URI is its index.
  std::string answered = f.client->sent[0].uri;
  // The answer names no bases and reports d1.
  f.answer(configOf({}, 1, "https://d1/"));
  EXPECT_EQ(f.reports.items, std::vector<std::string>{"discovered https://d1/"});

  f.walk->next();
  f.settle();
  while (f.reports.items.size() < 2) f.fail(notFound());
  std::vector<std::string> uris = f.sentUris();
  // Three requests in all: of the four server-index pairs, the answered index is dropped on the
  // other server as well.
  ASSERT_EQ(uris.size(), 3u);
  char slot = answered.back();
  // Neither later request uses the answered index, on either server.
  EXPECT_NE(uris[1].back(), slot);
  EXPECT_NE(uris[2].back(), slot);
}

TEST(HostedBootstrap, AFailedRequestToThePreferredServerClearsTheCache) {
  BootstrapContents initial = configOf({"https://s1/btp", "https://s2/btp"}, 2, "");
  std::vector<std::string> order;
  {
    // A walk without a cache gives the usual order of the four requests, which the test takes to
    // be the same in each fixture.
    Fixture plain(initial);
    plain.walk->start();
    plain.settle();
    while (plain.reports.items.empty()) plain.fail(notFound());
    order = plain.sentUris();
  }
  ASSERT_EQ(order.size(), 4u);

  // The cache names the last server of the usual order; it is expired, so
  // the request goes to the network, but still preferred.
  Fixture f(initial);
  BootstrapCache* cache = f.config->bootstrapCache();
  ASSERT_NE(nullptr, cache);
  BootstrapContents cached;
  cached.maxAgeSecs = 3600;
  plat::MBuf<unsigned char> doc =
      hosted::test::makeSignedBootstrap(cached, "leaf.key", {"leaf.crt", "inter.crt"});
  plat::LinkedPtr<BootstrapConfig> config(
      new BootstrapConfig(doc.data(), doc.length(), &f.config->vendorConfig().trustManager(),
                          "http://localhost/btp/1", false));
  int64_t now = plat::timeNow();
  // Expired one tick ago, and preferred for a day (864000000000 ticks of 100 ns).
  cache->update(config, doc.data(), doc.length(), order.back().c_str(), now - 1,
                now + 864000000000LL);
  ASSERT_TRUE(cache->isPreferred());

  f.walk->start();
  f.settle();
  // The first request goes to the cached source, though it comes last in the usual order.
  ASSERT_EQ(f.sentUris(), std::vector<std::string>{order.back()});
  f.fail(notFound());
  // The failure ends the preference and clears the source URL.
  EXPECT_FALSE(cache->isPreferred());
  EXPECT_STREQ("", cache->sourceUrl());
}

TEST(HostedBootstrap, DestroyedWalkReportsNothing) {
  Fixture f(configOf({"https://s1/btp"}, 1, "https://d0/"));
  f.walk->start();
  // Destroyed before the loop runs, so the d0 report that start() leads to must never arrive.
  f.walk.reset();
  testsupport::runFor(f.manager, 50);
  EXPECT_TRUE(f.reports.items.empty());

  // A second walk on the same client reports d0, then sends one request on next().
  f.walk.reset(new HostedBootstrap(f.config.get(), f.client.get(), &f.reports));
  f.walk->start();
  f.settle();
  f.walk->next();
  f.settle();
  ASSERT_EQ(f.client->sent.size(), 1u);
  // Destroyed with that request still pending, so its failure must reach no one.
  f.walk.reset();
  f.client->requestFailed(f.client->sent[0].id, notFound());
  testsupport::runFor(f.manager, 150);
  // Only the second walk's d0 report.
  EXPECT_EQ(f.reports.items, std::vector<std::string>{"discovered https://d0/"});
}

TEST(HostedBootstrap, GivesUpAgainstAServiceWithoutTheDocument) {
  io::FdSelectManager manager;
  // A local service answering every path with 404.
  testsupport::HostedService service(R"({"default": {"status": 404}})");
  hosted::test::HostedConfigFields fields;
  fields.bootstrap = configOf({service.base() + "/btp"}, 3, "");
  plat::LinkedPtr<HostedConfig> config = hosted::test::makeHostedConfig(fields);
  // A real HostedClient, so the request goes over the network to that service.
  HostedClient hostedClient(config, nullptr);
  maxAttempts().setParam("1", 50);
  Reports reports;
  testsupport::LogCapture log("walkcap", "HostedBootstrap", 100);
  HostedBootstrap walk(config.get(), &hostedClient, &reports);
  walk.start();
  ASSERT_TRUE(testsupport::runUntil(manager, [&] { return !reports.items.empty(); }, 30));
  // Unset before the checks, so a failed check cannot leave the limit at 1.
  maxAttempts().unset(50, false);
  EXPECT_EQ(reports.items, std::vector<std::string>{LimitReached});
  std::vector<testsupport::ServiceRequest> requests = service.requests();
  // One GET under /btp/: the limit of 1 stops the walk after the first 404.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path.compare(0, 5, "/btp/"), 0) << requests[0].path;
  // The log shows the attempt on the full URI, then the error, whose text comes from the real
  // client's handling of the 404.
  EXPECT_EQ(log.levelTexts(),
            (std::vector<std::string>{"100 Trying " + service.base() + requests[0].path + "...",
                                      "30 Hosted Bootstrap error: HTTP Not Found"}));
}

}  // namespace
