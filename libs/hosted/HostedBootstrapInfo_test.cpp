/*
 * Drives HostedBootstrapInfo and BootstrapRequest on an event loop against a
 * ScriptedBootstrapClient, which records each network request in sent and lets a test answer or
 * fail it by id. Fixture builds a HostedConfig from a generated cloud configuration package whose
 * bootstrap section lists the server bases. Its persistent store sits in a temporary directory, so
 * the bootstrap cache can be written and read back. Answers collects what the callback receives,
 * and Fixture::fetch runs one fetch through to its single answer, serving the one network request
 * it may make. Global parameters outlive each test, so a test that changes one sets it again
 * afterwards.
 */
#include "libs/hosted/HostedBootstrapInfo.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "libs/hosted/BootstrapCache.h"
#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/testdata/BootstrapSign.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hosted/testdata/ScriptedBootstrapClient.h"
#include "testsupport/LogCapture.h"
#include "testsupport/LoopTest.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Time.h"

using namespace hosted;
using hosted::test::BootstrapContents;
using ScriptedClient = hosted::test::ScriptedBootstrapClient;

namespace {

// The parameter every test asks for. answer() stores values under it, and the override parameter
// uses it as its key.
const char* const Key = "enterprise/auth-uris";

// Records each callback, keeping values and errors apart. Errors are kept as "<code>: <message>"
// so that a check covers the code and the text at once, and count() lets a wait loop notice any
// answer.
struct Answers : HostedBootstrapInfoCallback {
  std::vector<std::string> values;
  std::vector<std::string> errors;
  void bootstrapInfoReady(const char* value) override { values.push_back(value); }
  void bootstrapInfoFailed(const HostedException& e) override {
    errors.push_back(std::string(e.code()) + ": " + e.str());
  }
  size_t count() const { return values.size() + errors.size(); }
};

// Builds an unsigned bootstrap document with Key set to value, a ";"-separated list. withKey false
// leaves the parameter out, which HostedBootstrapInfo reports as BTPNoBootstrap.
plat::MBuf<unsigned char> answer(const std::string& value, bool withKey = true) {
  BootstrapContents contents;
  if (withKey) contents.parameters = {{Key, value}};
  return hosted::test::makeBootstrapBed(contents);
}

struct Fixture {
  io::FdSelectManager manager{true};
  testsupport::TempDir dir;
  os::PersistentStoreFile store{dir.path().c_str()};
  std::unique_ptr<HostedConfig> config;
  std::unique_ptr<ScriptedClient> client;

  explicit Fixture(std::vector<std::string> bases = {"https://s1/btp", "https://s2/btp",
                                                     "https://s3/btp"}) {
    // Three bases by default. maxBackoffSecs 33 is the value info.maxBackoffSecs() must return.
    hosted::test::CloudConfigContents contents;
    contents.certificates = {hosted::test::readPkiFile("root.crt")};
    contents.bootstrap.bootstrapUris = bases;
    contents.bootstrap.maxBackoffSecs = 33;
    plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
    // The store in dir backs the bootstrap cache, so a second BootstrapCache on the same store can
    // read back what a test wrote.
    config.reset(new HostedConfig("user", pkg, &store, nullptr, nullptr, "op"));
    client.reset(new ScriptedClient(config.get()));
  }

  // One fetch, answering the network request it makes (if any) with body.
  void fetch(HostedBootstrapInfo& info, Answers& answers, const plat::MBuf<unsigned char>* body,
             const HostedException* error = nullptr) {
    // Both counts are taken before the fetch, so the wait below stops on the first new event:
    // either an answer given without the network, or a new request.
    size_t before = answers.count(), sentBefore = client->sent.size();
    info.fetch(error, 0);
    ASSERT_TRUE(testsupport::runUntil(manager, [&] {
      return answers.count() > before || client->sent.size() > sentBefore;
    }));
    // Answered from the list, the override or the cache, so there is nothing to serve.
    if (answers.count() > before) return;
    // A request where the test expected none fails here, naming its URI.
    ASSERT_NE(nullptr, body) << "unexpected request to " << client->sent.back().uri;
    client->requestDone(client->sent.back().id, body->data(), body->length());
    // Checked right after requestDone without running the loop, so the scripted client must
    // deliver the answer from inside that call.
    EXPECT_EQ(before + 1, answers.count());
  }
};

// Looks up a global configuration parameter by name. Values set through it stay in force for later
// tests until set again.
plat::ConfigParameter& param(const char* name) {
  plat::ConfigParameter* p = plat::Configuration::global().findParam(name, true);
  EXPECT_NE(nullptr, p);
  return *p;
}

TEST(HostedBootstrapInfo, EachValueOnceThenTheErrorPassedIn) {
  Fixture f;
  Answers answers;
  HostedBootstrapInfo info(f.config.get(), f.client.get(), &answers, Key);
  EXPECT_EQ(33u, info.maxBackoffSecs());
  // The empty element between ";;" yields no value, so one document gives three values.
  plat::MBuf<unsigned char> body = answer("https://a/;;https://b/;https://c/");
  // Only the first fetch sends a request; the next two are served from the values of that one
  // answer.
  for (int i = 0; i < 3; i++) f.fetch(info, answers, &body);
  EXPECT_EQ(1u, f.client->sent.size());
  EXPECT_EQ(3u, answers.values.size());
  // Compared as sets, since only the values, not their order, are fixed here.
  EXPECT_EQ((std::set<std::string>{"https://a/", "https://b/", "https://c/"}),
            std::set<std::string>(answers.values.begin(), answers.values.end()));

  // Nothing left: the last error passed in, else the configuration error.
  HostedException mine(HostedException::Discovery, "Network", nullptr);
  // With every value handed out, the error passed in is reported with its own code, Network, and
  // its str() built from the Discovery kind.
  f.fetch(info, answers, nullptr, &mine);
  // Without an error passed in, the answer is a Configuration error with code ConfigPkg; only its
  // prefix is checked.
  f.fetch(info, answers, nullptr);
  ASSERT_EQ(2u, answers.errors.size());
  EXPECT_EQ("Network: Hosted Discovery error: Network failure", answers.errors[0]);
  EXPECT_EQ(0u, answers.errors[1].find("ConfigPkg: Hosted Configuration error"));

  // The same host name gives the same order of servers and values.
  Fixture g;
  Answers again;
  HostedBootstrapInfo other(g.config.get(), g.client.get(), &again, Key);
  // g answers with the same body, so any difference could only come from the order itself.
  for (int i = 0; i < 3; i++) g.fetch(other, again, &body);
  EXPECT_EQ(answers.values, again.values);
  // Even the first server asked is the same.
  EXPECT_EQ(f.client->sent[0].uri, g.client->sent[0].uri);
}

TEST(HostedBootstrapInfo, OverridesComeFirstAndOnlyOnce) {
  Fixture f;
  Answers answers;
  HostedBootstrapInfo info(f.config.get(), f.client.get(), &answers, Key);
  // Two entries for Key, one for another name and one without "=". Only z and x count, and they
  // come before any value from the network, z first.
  param("_HostedBootstrapInfoOverride")
      .setParam("enterprise/auth-uris=x;other=y;enterprise/auth-uris=z;junk", 50);
  plat::MBuf<unsigned char> body = answer("https://a/;x");
  f.fetch(info, answers, &body);
  // Cleared right after the first fetch.
  param("_HostedBootstrapInfoOverride").setParam("", 50);
  f.fetch(info, answers, &body);
  f.fetch(info, answers, &body);
  // x appears once although both the override and the document name it, because a value counts as
  // used once it is handed out.
  EXPECT_EQ((std::vector<std::string>{"z", "x", "https://a/"}), answers.values);
}

TEST(HostedBootstrapInfo, MissingKeyAndFailingServers) {
  {
    Fixture f;
    Answers answers;
    HostedBootstrapInfo info(f.config.get(), f.client.get(), &answers, Key);
    // The document lacks Key entirely.
    plat::MBuf<unsigned char> body = answer("", false);
    f.fetch(info, answers, &body);
    ASSERT_EQ(1u, answers.errors.size());
    EXPECT_EQ("BTPNoBootstrap: Hosted Bootstrap error: Invalid Bootstrap config for product",
              answers.errors[0]);
  }
  // A failing server makes the next one be asked at once; the last failure
  // reaches the user. "_HostedBootstrapMaxAttempts" cuts the list.
  param("_HostedBootstrapMaxAttempts").setParam("2", 50);
  Fixture f;
  Answers answers;
  HostedBootstrapInfo info(f.config.get(), f.client.get(), &answers, Key);
  // Calls fetch directly rather than through Fixture::fetch, since each request here fails instead
  // of being answered.
  info.fetch(nullptr, 0);
  ASSERT_TRUE(testsupport::runUntil(f.manager, [&] { return f.client->sent.size() == 1; }));
  f.client->requestFailed(f.client->sent[0].id, HostedException(HostedException::Bootstrap, "Network", nullptr));
  // The second request comes after the first failure without any new call to fetch.
  ASSERT_TRUE(testsupport::runUntil(f.manager, [&] { return f.client->sent.size() == 2; }));
  EXPECT_NE(f.client->sent[0].uri, f.client->sent[1].uri);
  f.client->requestFailed(f.client->sent[1].id,
                          HostedException(HostedException::Bootstrap, "HTTPNotFound", "404"));
  // Set back before the checks, so that a failed assertion cannot leave the limit at 2 for later
  // tests.
  param("_HostedBootstrapMaxAttempts").setParam("6", 50);
  // With a limit of 2, the second failure ends the walk and is itself the reported error, carried
  // over unchanged.
  ASSERT_EQ(1u, answers.errors.size());
  EXPECT_EQ("HTTPNotFound: Hosted Bootstrap error: 404", answers.errors[0]);
  // No third server was asked.
  EXPECT_EQ(2u, f.client->sent.size());
}

TEST(HostedBootstrapInfo, AValidCacheAnswersFirstWithoutTheNetwork) {
  // The middle base is a plain-HTTP localhost server, and the cached document claims to come from
  // its path "/2".
  Fixture f({"https://s1/btp", "http://localhost/btp", "https://s2/btp"});
  const char* cachedUrl = "http://localhost/btp/2";
  BootstrapContents contents;
  contents.parameters = {{Key, "https://cached/"}};
  // Signed with the leaf key and its chain; the last test shows that an unsigned answer is never
  // cached.
  plat::MBuf<unsigned char> doc = hosted::test::makeSignedBootstrap(contents, "leaf.key", {"leaf.crt", "inter.crt"});
  plat::LinkedPtr<BootstrapConfig> signedConfig(new BootstrapConfig(
      doc.data(), doc.length(), &f.config->vendorConfig().trustManager(), cachedUrl, true));
  int64_t now = plat::timeNow();
  // Valid for an hour (36000000000 ticks at 600000000 ticks a minute) and preferred only until
  // now. Its validity alone lets it answer first.
  f.config->bootstrapCache()->update(signedConfig, doc.data(), doc.length(), cachedUrl,
                                     now + 36000000000LL, now);

  Answers answers;
  HostedBootstrapInfo info(f.config.get(), f.client.get(), &answers, Key);
  // No body is passed, so any network request fails the test.
  f.fetch(info, answers, nullptr);
  EXPECT_EQ(std::vector<std::string>{"https://cached/"}, answers.values);
  EXPECT_TRUE(f.client->sent.empty());

  // The other servers are still there for the next value; the cached
  // server's base is not among them.
  plat::MBuf<unsigned char> body = answer("https://fresh/");
  f.fetch(info, answers, &body);
  ASSERT_EQ(1u, f.client->sent.size());
  // Only s1 or s2 can be asked: the localhost base the cached document came from is left out.
  EXPECT_EQ(0u, f.client->sent[0].uri.find("https://s"));
  EXPECT_EQ("https://fresh/", answers.values.back());
}

// Logs "<name> <value of Key>" on success (an empty value when Key is missing) and "<name> failed
// <code>" on failure. Several waiters share one log, so their order shows.
struct Waiter : BootstrapRequestCallback {
  std::vector<std::string>* log;
  std::string name;
  void bootstrapDone(BootstrapRequest*, const plat::LinkedPtr<BootstrapConfig>& c) override {
    log->push_back(name + " " + (c->parameter(Key) ? c->parameter(Key) : ""));
  }
  void bootstrapFailed(BootstrapRequest*, const HostedException& e) override {
    log->push_back(name + " failed " + e.code());
  }
};

TEST(BootstrapClient, OneNetworkRequestPerUriForEveryWaiter) {
  Fixture f;
  std::vector<std::string> log;
  Waiter a{}, b{}, c{};
  a.log = b.log = c.log = &log;
  a.name = "a";
  b.name = "b";
  c.name = "c";
  const char* uri = "https://s1/btp/0";
  // Three requests for one URI, each with its own waiter.
  std::unique_ptr<BootstrapRequest> ra(new BootstrapRequest(f.config.get(), f.client.get(), &a, uri));
  std::unique_ptr<BootstrapRequest> rb(new BootstrapRequest(f.config.get(), f.client.get(), &b, uri));
  std::unique_ptr<BootstrapRequest> rc(new BootstrapRequest(f.config.get(), f.client.get(), &c, uri));
  // Waiting on the last request is enough, since only one network request goes out for all three.
  testsupport::runUntil(f.manager, [&] { return rc->sent(); });
  ASSERT_EQ(1u, f.client->sent.size());
  // b is destroyed before the answer, so it must hear nothing.
  rb.reset();
  plat::MBuf<unsigned char> body = answer("v");
  f.client->requestDone(f.client->sent[0].id, body.data(), body.length());
  // The remaining waiters hear in reverse order of creation, c before a.
  EXPECT_EQ((std::vector<std::string>{"c v", "a v"}), log);

  // A plain-HTTP answer without a signature fails for every waiter.
  log.clear();
  // Same path over plain HTTP to a host other than localhost, answered with the unsigned body from
  // before.
  std::unique_ptr<BootstrapRequest> rd(
      new BootstrapRequest(f.config.get(), f.client.get(), &a, "http://s1/btp/0"));
  testsupport::runUntil(f.manager, [&] { return rd->sent(); });
  f.client->requestDone(f.client->sent.back().id, body.data(), body.length());
  // The waiter gets GeneralError instead of the value.
  EXPECT_EQ((std::vector<std::string>{"a failed GeneralError"}), log);
}

TEST(BootstrapClient, AConfigurationNotYetValidIsLoggedAndStillDelivered) {
  // Times are in ticks of 100 ns, so a minute is 60 × 10000000.
  const int64_t minute = 600000000LL;
  struct Case {
    int64_t ahead;
    bool logged;
  } cases[] = {{59 * minute, false}, {61 * minute, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ahead / minute);
    Fixture f;
    testsupport::LogCapture log("hostedtest", "BootstrapRequest", 100);
    std::vector<std::string> seen;
    Waiter w{};
    w.log = &seen;
    w.name = "w";
    BootstrapRequest request(f.config.get(), f.client.get(), &w, "https://s1/btp/0");
    testsupport::runUntil(f.manager, [&] { return request.sent(); });
    ASSERT_EQ(1u, f.client->sent.size());
    BootstrapContents contents;
    contents.parameters = {{Key, "v"}};
    contents.validFrom = plat::timeNow() + c.ahead;
    plat::MBuf<unsigned char> body = hosted::test::makeBootstrapBed(contents);
    f.client->requestDone(f.client->sent[0].id, body.data(), body.length());
    // Delivered in both cases; only the logging differs.
    EXPECT_EQ(std::vector<std::string>{"w v"}, seen);

    // The time in UTC, from Unix seconds (ticks count from 1601).
    time_t unixSeconds = time_t(contents.validFrom / 10000000 - 11644473600LL);
    struct tm t;
    gmtime_r(&unixSeconds, &t);
    char expected[128];
    strftime(expected, sizeof expected,
             "Bootstrap configuration is not yet valid (valid from %Y-%m-%dT%H:%M:%SZ)", &t);
    // Counts only lines from the BootstrapRequest source that contain the phrase.
    auto errors = log.find("BootstrapRequest", "not yet valid");
    ASSERT_EQ(c.logged ? 1u : 0u, errors.size()) << log.all();
    if (c.logged) {
      EXPECT_EQ(expected, errors[0].text);
      EXPECT_EQ(0, errors[0].level);
    }
  }
}


TEST(BootstrapClient, ASignedAnswerIsCachedForItsMaximumAgeAndPreferredForADay) {
  // One second in 100 ns ticks.
  const int64_t second = 10000000LL;
  struct Case {
    const char* uri;
    bool sign;
    bool cached;
  } cases[] = {
      {"http://localhost/btp/1", true, true},
      {"https://localhost/btp/1", true, true},
      {"https://localhost/btp/1", false, false},  // unsigned: delivered, never cached
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uri) + (c.sign ? " signed" : " unsigned"));
    Fixture f;
    std::vector<std::string> seen;
    Waiter w{};
    w.log = &seen;
    w.name = "w";
    BootstrapRequest request(f.config.get(), f.client.get(), &w, c.uri);
    testsupport::runUntil(f.manager, [&] { return request.sent(); });
    ASSERT_EQ(1u, f.client->sent.size());
    BootstrapContents contents;
    contents.parameters = {{Key, "v"}};
    contents.maxAgeSecs = 7200;
    plat::MBuf<unsigned char> body =
        c.sign ? hosted::test::makeSignedBootstrap(contents, "leaf.key", {"leaf.crt", "inter.crt"})
               : hosted::test::makeBootstrapBed(contents);
    // The cache times are set during requestDone, so each must lie between these two readings plus
    // its age.
    int64_t before = plat::timeNow();
    f.client->requestDone(f.client->sent[0].id, body.data(), body.length());
    int64_t after = plat::timeNow();
    EXPECT_EQ(std::vector<std::string>{"w v"}, seen);

    BootstrapCache& cache = *f.config->bootstrapCache();
    EXPECT_EQ(c.cached, cache.isValid());
    if (!c.cached) continue;
    EXPECT_STREQ(c.uri, cache.sourceUrl());
    // The expiry is maxAgeSecs, 7200 s, after delivery.
    EXPECT_LE(before + 7200 * second, cache.expiryTime());
    EXPECT_GE(after + 7200 * second, cache.expiryTime());
    // Preference lasts a day, 86400 s, whatever maxAgeSecs says.
    EXPECT_LE(before + 86400 * second, cache.preferUntil());
    EXPECT_GE(after + 86400 * second, cache.preferUntil());
    // The next run reads it back.
    BootstrapCache next(&f.store, &f.config->vendorConfig());
    EXPECT_TRUE(next.isValid());
    EXPECT_TRUE(next.isPreferred());
  }
}

}  // namespace
