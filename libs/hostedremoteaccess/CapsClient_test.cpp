/*
 * Tests CapsClient's key and index mapping and its fatal assertions, the recording and forgetting
 * of URLs with listener order, and the detail text CapsException takes for each code.
 */
#include "libs/hostedremoteaccess/CapsClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/hosted/testdata/BootstrapSign.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hostedremoteaccess/CapsException.h"

namespace hostedremoteaccess {
namespace {

// Builds a real HostedConfig from a generated package that trusts the test root, changing only the
// bootstrap back-off, so the constructor's starting value can be checked.
plat::LinkedPtr<hosted::HostedConfig> makeConfig(int64_t maxBackoffSecs) {
  hosted::test::CloudConfigContents contents;
  contents.certificates = {hosted::test::readPkiFile("root.crt")};
  contents.bootstrap.maxBackoffSecs = maxBackoffSecs;
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  return plat::LinkedPtr<hosted::HostedConfig>(
      new hosted::HostedConfig(nullptr, pkg, nullptr, nullptr, nullptr, "op"));
}

// Appends "name:auth-uris value" to a shared vector so the order across listeners is visible; at()
// throws when the key is absent, so every recordNewUrl here passes that key.
struct Listener : CapsClientListener {
  Listener(std::vector<std::string>& calls, const char* name) : calls(calls), name(name) {}
  void newUrlRecorded(const BootstrapParameters& parameters) override {
    calls.push_back(name + ":" + parameters.at("enterprise/auth-uris"));
  }
  std::vector<std::string>& calls;
  std::string name;
};

TEST(CapsClient, ServiceKeysAndIndexes) {
  const char* keys[] = {"enterprise/auth-uris", "enterprise/directory-uris",
                        "enterprise/presence-uris"};
  for (unsigned i = 0; i < 3; i++) {
    EXPECT_STREQ(keys[i], CapsClient::serviceKey(i));
    EXPECT_EQ(i, CapsClient::serviceIndex(keys[i]));
  }
  // The lookup ignores case.
  EXPECT_EQ(1u, CapsClient::serviceIndex("Enterprise/Directory-URIs"));
  // Each death test matches the assertion text.
  EXPECT_DEATH(CapsClient::serviceKey(3), "key");
  EXPECT_DEATH(CapsClient::serviceIndex("enterprise/auth"), "i != -1");
  EXPECT_DEATH(CapsClient::serviceIndex(nullptr), "i != -1");
}

TEST(CapsClient, RecordsForgetsAndTellsListenersInOrder) {
  plat::LinkedPtr<hosted::HostedConfig> config = makeConfig(77);
  CapsClient client(config, nullptr);
  EXPECT_EQ(77u, client.maxBackoffSecs());
  // The client holds a second handle to the same configuration.
  EXPECT_FALSE(config.isUnique());  // the client shares the configuration

  std::vector<std::string> calls;
  Listener a(calls, "a"), b(calls, "b");
  client.setListener(&a, true);
  client.setListener(&b, true);
  // After these three calls the order is b then a, which the expected calls below show.
  client.setListener(&a, true);  // moves a behind b
  // Only index 0 is set, and the starting back-off of 77 is replaced by 5.
  client.recordNewUrl(0, "https://n1", 5, {{"enterprise/auth-uris", "https://n1;https://n2"}});
  EXPECT_STREQ("https://n1", client.recordedUrl(0));
  EXPECT_EQ(nullptr, client.recordedUrl(1));
  EXPECT_EQ(5u, client.maxBackoffSecs());
  EXPECT_EQ((std::vector<std::string>{"b:https://n1;https://n2", "a:https://n1;https://n2"}), calls);

  // With b removed, the next record reaches only a, so the calls grow from 2 to 3.
  client.setListener(&b, false);
  client.forgetUrl(0);
  EXPECT_EQ(nullptr, client.recordedUrl(0));
  client.recordNewUrl(2, "https://p", 9, {{"enterprise/auth-uris", "x"}});
  EXPECT_STREQ("https://p", client.recordedUrl(2));
  EXPECT_EQ("a:x", calls.back());
  EXPECT_EQ(3u, calls.size());
  // The index check fails before anything is recorded or told.
  EXPECT_DEATH(client.recordNewUrl(3, "https://q", 1, {}), "key");
}

// Every code gives kind Application. "Network" is outside capsDetail yet gets a detail from the
// base class, while "Other" gets none, so its message ends at the prefix.
TEST(CapsException, DetailFollowsTheCode) {
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"CAPSObsolete", "Hosted Application error: Software update required"},
      {"CAPSBadRedirect", "Hosted Application error: Bad redirect"},
      {"CAPSNoCreds", "Hosted Application error: Credentials required but not available"},
      {"Network", "Hosted Application error: Network failure"},
      {"Other", "Hosted Application error"},
  };
  for (const Case& c : cases) {
    CapsException e(c.code);
    EXPECT_EQ(hosted::HostedException::Application, e.kind()) << c.code;
    EXPECT_STREQ(c.code, e.code());
    EXPECT_STREQ(c.message, e.str());
  }
}

}  // namespace
}  // namespace hostedremoteaccess
