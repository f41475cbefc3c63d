// The control-channel client against the stand-in server of
// testsupport/CtrlCommsServer.h, in a private endpoint directory per test
// (the path component is unique).
#include "libs/smisc/CtrlCommsClient.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "libs/score/ServerMode.h"
#include "testsupport/CtrlCommsServer.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"

namespace {

// This is the uid the server runs as in AServerOfAnotherUserIsRefused, and then the uid the second
// client expects.
const uid_t kNobody = 65534;

// Each test registers its own path component through os::AppInfo, so endpoints from different
// tests or runs never meet. path is the service user's server endpoint under that component.
struct CtrlCommsTest : ::testing::Test {
  CtrlCommsTest() {
    char templ[] = "/tmp/cctestXXXXXX";
    char* made = mkdtemp(templ);
    EXPECT_NE(nullptr, made);
    // Skipping the five bytes of "/tmp/" leaves the unique "cctest..." name. The folder itself is
    // removed at once, since only its name is wanted.
    comp = std::string(made + 5);
    rmdir(made);
    os::AppInfo::set("cctest", "co", comp.c_str(), nullptr, "CC");
    path = "/tmp/." + comp + "-" + smisc::kServiceUser + "/" + smisc::kServerApp + ".CtrlComms.0";
  }
  ~CtrlCommsTest() override {
    // Restores user mode, which TheDefaultServerFollowsTheCurrentMode switches to service mode, so
    // the next test starts from it.
    score::mode = score::ModeUser;
    // The glob removes every endpoint folder made under this test's component, whatever user name
    // follows the dash.
    std::string cmd = "rm -rf /tmp/." + comp + "-*";
    EXPECT_EQ(0, system(cmd.c_str()));
  }
  // Starts a server on path.
  std::unique_ptr<testsupport::CtrlCommsServer> serve(testsupport::CtrlCommsServer::Options o) {
    // An empty path in the options means the service user's endpoint held in path.
    if (o.path.empty()) o.path = path;
    std::unique_ptr<testsupport::CtrlCommsServer> server(new testsupport::CtrlCommsServer(o));
    EXPECT_EQ("", server->error());
    return server;
  }
  std::string comp, path;
};

std::vector<std::string> names(const std::vector<testsupport::CtrlCommsServer::Message>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms) out.push_back(m.name);
  return out;
}

// Runs fn and returns the text of the plat::Exception it throws, or "no error"; a lambda without
// captures converts to fn.
std::string errorOf(void (*fn)(const char*), const char* path) {
  try {
    fn(path);
  } catch (const plat::Exception& e) {
    return e.str();
  }
  return "no error";
}

TEST_F(CtrlCommsTest, TheHelpersPathIsTheServiceUsersSocketOfTheInstalledServer) {
  // The second check shows that null arguments fall back to the effective uid and to the app name
  // registered in the constructor.
  EXPECT_EQ(path, smisc::ctrlCommsPath(smisc::kServiceUser, smisc::kServerApp).str());
  EXPECT_EQ("/tmp/." + comp + "-" + std::to_string(geteuid()) + "/cctest.CtrlComms.0",
            smisc::ctrlCommsPath(nullptr, nullptr).str());
}

TEST_F(CtrlCommsTest, CommandsReachTheServerWithTheirBodies) {
  auto server = serve({});
  smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid());
  client.showStatus();
  client.showStatusDialog();
  client.reload();
  client.stop();
  client.disconnClient("client1", "");
  client.getConfig("Password");
  plat::KeyValueMap values;
  values["B"] = plat::String("");
  values["A"] = plat::String("x\ny");
  values["C"] = plat::String();
  values["D"] = plat::String("back\\slash\rcr");
  client.setConfig(values);
  // Waiting for the last command makes sure all earlier ones have arrived before received() is
  // read.
  ASSERT_TRUE(server->waitFor("setConfig"));
  auto got = server->received();
  EXPECT_EQ((std::vector<std::string>{"verifyChannel", "showStatus", "showStatusDialog", "reload",
                                      "stop", "disconnClient", "getConfig", "setConfig"}),
            names(got));
  // The channel check and the next four commands carry no body. The bound on got.size() keeps the
  // loop in range before the size is asserted.
  for (size_t i = 0; i < 5 && i < got.size(); i++) EXPECT_EQ("", got[i].body) << got[i].name;
  ASSERT_EQ(8u, got.size());
  // String arguments go out as a length byte followed by the bytes: 7 and "client1", then 0 for
  // the empty second argument.
  EXPECT_EQ(std::string("\x07" "client1" "\x00", 9), got[5].body);
  EXPECT_EQ("\x08Password", got[6].body);
  // Keys come out sorted. A newline becomes backslash-n, a backslash is doubled, a carriage return
  // becomes backslash-r, an empty value gives "B=" and a null value a bare "C".
  EXPECT_EQ("A=x\\ny\nB=\nC\nD=back\\\\slash\\rcr\n", got[7].body);
}

TEST_F(CtrlCommsTest, WhatCannotBeSentWhole_IsRefusedAndNothingGoesOut) {
  auto server = serve({});
  smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid());
  plat::KeyValueMap values;
  values["A"] = plat::String("1");
  values["B=C"] = plat::String("2");
  try {
    client.setConfig(values);
    ADD_FAILURE() << "no throw";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("Key=value lines: key holds '='", e.str());
  }
  // With a single length byte, 256 bytes are one too many; the 255-byte key below fits and goes
  // out with length byte 255.
  const std::string longArg(256, 'x');
  EXPECT_THROW(client.getConfig(longArg.c_str()), plat::Exception);
  EXPECT_THROW(client.disconnClient("a", longArg.c_str()), plat::Exception);
  client.getConfig(longArg.substr(1).c_str());  // 255 bytes fit
  client.reload();
  ASSERT_TRUE(server->waitFor("reload"));
  auto got = server->received();
  // Only the channel check and the two accepted commands arrive, so the refused calls sent
  // nothing.
  EXPECT_EQ((std::vector<std::string>{"verifyChannel", "getConfig", "reload"}), names(got));
  EXPECT_EQ(char(255) + longArg.substr(1), got[1].body);
}

TEST_F(CtrlCommsTest, ConfigRepliesAreReadWhileWaitingForTheCredentials) {
  testsupport::CtrlCommsServer::Options o;
  // Both config replies come before the credentials' answer. The second replaces the first
  // entirely, so "Old" is gone and three keys remain, and the unknown message is skipped.
  o.sendFirst = {{"getConfigReply", "Old=1\n"},
                 {"getConfigReply", "Port=5900\nName=a\\nb\nFlag\n"},
                 {"somethingElse", "ignored"}};
  auto server = serve(o);
  smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid());
  const plat::KeyValueMap& config = client.config();
  ASSERT_EQ(3u, config.size());
  EXPECT_STREQ("5900", config.at("Port").str());
  EXPECT_STREQ("a\nb", config.at("Name").str());
  EXPECT_TRUE(config.at("Flag").isNull());
}

TEST_F(CtrlCommsTest, ASilentServerTimesOutAfterAboutFiveSeconds) {
  testsupport::CtrlCommsServer::Options o;
  // The server takes messages but never answers, so the constructor waits until its timeout runs
  // out.
  o.answer = false;
  auto server = serve(o);
  auto start = std::chrono::steady_clock::now();
  try {
    smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid());
    ADD_FAILURE() << "no throw";
  } catch (const plat::TimedOut& e) {
    EXPECT_STREQ("Timed out waiting for response from Ploxa Server", e.str());
    EXPECT_STREQ("TimedOut", e.typeName());
  }
  auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound allows a little timer slack under five seconds; the upper bound only catches a
  // hang.
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::seconds(60));
  // The channel check was still sent, even though no answer came.
  EXPECT_TRUE(server->waitFor("verifyChannel"));
}

TEST_F(CtrlCommsTest, AServerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a server as another user";
  testsupport::CtrlCommsServer::Options o;
  o.uid = kNobody;
  auto server = serve(o);
  try {
    // The client expects root's uid, but the server runs as kNobody, so the credential check
    // fails.
    smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid("0"));
    ADD_FAILURE() << "no throw";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("namedPipeCredCheck: uid mismatch", e.str());
  }
  // The same server passes for the user it runs as.
  smisc::CtrlCommsClientHelper client(path.c_str(), os::Uid(uint32_t(kNobody)));
  client.reload();
  EXPECT_TRUE(server->waitFor("reload"));
}

TEST_F(CtrlCommsTest, WithoutAServerConnectingFails) {
  std::string error = errorOf([](const char* p) { smisc::CtrlCommsClientHelper c(p, os::Uid()); },
                              path.c_str());
  // With no server listening at path, the error text begins with the connect failure.
  EXPECT_EQ(0u, error.find("connect")) << error;
  // The default constructor finds its path itself and puts the server's name in front of the
  // failure.
  error = errorOf([](const char*) { smisc::CtrlCommsClientHelper c; }, nullptr);
  EXPECT_EQ(0u, error.find("Contacting Ploxa Server failed: connect")) << error;
}

TEST_F(CtrlCommsTest, TheDefaultServerFollowsTheCurrentMode) {
  testsupport::CtrlCommsServer::Options own;
  // This is the default path in user mode: the effective uid and the registered app name.
  own.path = smisc::ctrlCommsPath(nullptr, nullptr).str();
  {
    auto server = serve(own);
    smisc::CtrlCommsClientHelper client;
    client.stop();
    EXPECT_TRUE(server->waitFor("stop"));
  }
  if (geteuid() != 0) GTEST_SKIP() << "service mode needs root's server";
  // In service mode the default client goes to the service user's endpoint with a null app name.
  score::mode = score::ModeService;
  testsupport::CtrlCommsServer::Options service;
  service.path = smisc::ctrlCommsPath(smisc::kServiceUser, nullptr).str();
  auto server = serve(service);
  smisc::CtrlCommsClientHelper client;
  client.reload();
  EXPECT_TRUE(server->waitFor("reload"));
}

TEST(CtrlCommsReply, ConfigLinesReplaceWhatWasHeld) {
  struct Case {
    std::string body;
    std::vector<std::pair<std::string, const char*>> want;  // null: a bare key
  };
  // Each case starts from a map holding "old"; the size check shows that reading replaces the map
  // rather than merging into it.
  const Case cases[] = {
      {"", {}},
      {"a=1\n", {{"a", "1"}}},
      {"a=1\nb\nc=x\\ny\\\\z\\q\n", {{"a", "1"}, {"b", nullptr}, {"c", "x\ny\\z\\q"}}},
      {"k=v", {{"k", "v"}}},  // the body's end ends the last line
      {"k=\r\n", {{"k", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    plat::KeyValueMap config;
    config["old"] = plat::String("gone");
    // In the third case the unknown escape backslash-q stays as written. In the last case the
    // carriage return before the final newline is dropped, leaving an empty value.
    rdr::MemInStream in(c.body.data(), int(c.body.size()));
    smisc::readConfigReply(in, config);
    ASSERT_EQ(c.want.size(), config.size());
    for (const auto& w : c.want) {
      ASSERT_TRUE(config.count(w.first)) << w.first;
      if (w.second)
        EXPECT_STREQ(w.second, config.at(w.first).str());
      else
        EXPECT_TRUE(config.at(w.first).isNull());
    }
  }
}

}  // namespace
