// The wizard's helper client against a real helper: this test program
// serves as its own helper when started with "-helper", through the real
// pipe launch (elevated through the authorization stand-in in a child that
// has dropped its effective user id). The helper's behaviour follows the
// program named in each "RunCmd" and the variable TQ_TEST_HELPER_MODE.
#include "libs/adminhelper/AdminHelperClient.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Security/AuthorizationStandIn.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "testsupport/FreshProcess.h"
#include "testsupport/LaunchTest.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunTests.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestFeaturesKey.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/LogDestIpc.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/LaunchedProcessPipe.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace proto = tqSetup::helperProtocol;
using tqSetup::AdminHelperClient;

namespace {

// ---- The test helper ----

plat::LogSrc helperLog("TestHelper");

// Plays the helper's side of the protocol with scripted replies chosen by the program named in
// each RunCmd. done is set when the pipe closes, which ends runTestHelper's loop.
struct TestHelper : io::MsgIpc::Callback, io::MsgIpc::Reader {
  void closed(io::MsgIpc&) override { done = true; }

  void output(io::MsgIpc& ipc, const std::string& text) {
    rdr::OutStreamV4& out = ipc.writeMsg(proto::RunCmdOutput);
    proto::writeRunCmdOutput(out, text.data(), text.size());
    out.endMsg(true);
  }
  void result(io::MsgIpc& ipc, int status) {
    rdr::OutStreamV4& out = ipc.writeMsg(proto::RunCmdResult);
    proto::writeRunCmdResult(out, status);
    out.endMsg(true);
  }

  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& ipc) override {
    std::string msg = name;
    // "outputs" sends output, then the result 7, then more output. The client must drop output
    // that follows the result, and the first test checks that "after" never reaches the recorder.
    if (msg == proto::RunCmd) {
      std::vector<std::string> args = proto::readRunCmd(body);
      const std::string& program = args.at(0);
      if (program == "outputs") {
        output(ipc, "before");
        result(ipc, 7);
        output(ipc, "after");
      } else if (program == "fail") {
        // The form for a command that could not be started: no status, only the error, which
        // reaches runCmdDone as status 0 with "[System-2] no such program".
        rdr::OutStreamV4& out = ipc.writeMsg(proto::RunCmdResult);
        proto::writeRunCmdFailed(out, tqSetup::HelperError("no such program", "System-2"));
        out.endMsg(true);
      } else if (program == "whoami") {
        // Reports the helper's effective user id and its own words before the launcher's
        // arguments, so a test can see both the elevation and the command line.
        output(ipc, "euid=" + std::to_string(geteuid()) + " args=" + ownArgs);
        result(ipc, 0);
      } else if (program == "wait") {
        // "wait" sends nothing back, so the command stays outstanding until a RunCmdCancel
        // arrives.
        running = true;
      }
    } else if (msg == proto::RunCmdCancel) {
      // Only a cancel of a running "wait" counts. GetCapsFeatures reports the count as
      // "cancels=N", which is how the wizard side learns that the cancel reached the helper.
      if (running) {
        cancels++;
        // A helper that answers anyway: the client must not pass it on.
        output(ipc, "late");
        result(ipc, 9);
      }
      running = false;
    } else if (msg == proto::GetCapsFeatures) {
      rdr::OutStreamV4& out = ipc.writeMsg(proto::GetCapsFeaturesResult);
      // A null error is the success form; the features are "caps" plus the cancel count.
      proto::writeGetCapsFeaturesResult(out, nullptr, {"caps", "cancels=" + std::to_string(cancels)});
      out.endMsg(true);
    } else if (msg == proto::SvrSettings) {
      // The body is read so the message is consumed, and the reply is always a success.
      proto::readSvrSettings(body);
      rdr::OutStreamV4& out = ipc.writeMsg(proto::SvrSettingsResult);
      proto::writeSvrSettingsResult(out, nullptr);
      out.endMsg(true);
    }
    // Every message is taken as handled, including kinds that have no branch here.
    return true;
  }

  bool done = false;
  bool running = false;
  int cancels = 0;
  std::string ownArgs;
};

// argv: the program, "-helper", further words up to "-Locale=...", then
// the launcher's pipe arguments.
int runTestHelper(char** argv) {
  // The helper's own words are joined with "|" up to and including "-Locale=..."; rest then points
  // at the launcher's pipe arguments. For example "prog -helper -Locale=fr <pipe args>" gives
  // ownArgs "-helper|-Locale=fr". Without a "-Locale=" word, rest reaches the terminating null.
  TestHelper helper;
  char** rest = argv + 1;
  for (; *rest; rest++) {
    helper.ownArgs += std::string(helper.ownArgs.empty() ? "" : "|") + *rest;
    if (strncmp(*rest, "-Locale=", 8) == 0) {
      rest++;
      break;
    }
  }
  io::FdSelectManager manager;
  os::LaunchedProcessPipe::Args pipeArgs;
  // In "close" mode the helper connects and then returns at once. The wizard therefore first sees
  // a connected helper and then a closed pipe, which is what the second test expects.
  io::IoPtr io = os::LaunchedProcessPipe::connectToParent(pipeArgs, rest, 0);
  const char* mode = getenv("TQ_TEST_HELPER_MODE");
  if (mode && strcmp(mode, "close") == 0)
    return 0;

  plat::LogDestIpc::instance();  // made on first use; the routing names it
  // Sends this source's records at level 100 to the ipc destination, so helperLog's lines reach
  // the wizard and land under "Admin" there.
  plat::setLogOverride("TestHelper:ipc:100");
  plat::initLogging();
  io::MsgIpc ipc(&helper, "helper");
  for (const char* name : {proto::RunCmd, proto::RunCmdCancel, proto::GetCapsFeatures, proto::SvrSettings})
    ipc.addReader(name, &helper);
  plat::LogDestIpc::instance().setIpc(&ipc);
  ipc.accept(io.release());
  // The first message after accepting announces cloud credentials as present. It is why
  // client.haveCloudCredsSvr() is true in the first test.
  rdr::OutStreamV4& out = ipc.writeMsg(proto::HaveCloudCredsSvr);
  proto::writeHaveCloudCredsSvr(out, true);
  out.endMsg(true);
  // Logs whether DISPLAY or XAUTHORITY survived into the helper; the first test sets both before
  // launching and expects "unset".
  helperLog.info("helper up as euid %d, DISPLAY %s", int(geteuid()),
                 getenv("DISPLAY") || getenv("XAUTHORITY") ? "set" : "unset");
  while (!helper.done) manager.processEvents(100);
  // Detaches the log destination before ipc is destroyed on return, so no record is written to a
  // dead channel.
  plat::LogDestIpc::instance().setIpc(nullptr);
  return 0;
}

// ---- The wizard's side ----

using testsupport::asNobody;
using testsupport::childLoop;
using testsupport::runUntil;

// Counts helperReady calls and keeps the display text of each elevationFailed error; an error with
// nothing to say shows as "".
struct Owner : AdminHelperClient::Callback {
  void helperReady() override { ready++; }
  void elevationFailed(const plat::Exception& e) override { failures.push_back(e.displayText().str()); }
  int ready = 0;
  std::vector<std::string> failures;
};

// Records each callback in order as "output ...", "line ..." or "done <status> <error text>".
struct Recorder : AdminHelperClient::RunCmdCallback, AdminHelperClient::GetCapsFeaturesCallback {
  void runCmdDone(int status, const plat::Exception& e) override {
    events.push_back("done " + std::to_string(status) + " " + e.displayText().str());
    // onDone is moved out before it runs. A next command sent from inside it therefore does not
    // fire the same function again on its own completion.
    if (onDone) {
      auto next = std::move(onDone);
      next();
    }
  }
  void runCmdOutput(size_t length, const char* bytes) override {
    events.push_back("output " + std::string(bytes, length));
  }
  void runCmdLine(const char* bytes, size_t length) override {
    events.push_back("line " + std::string(bytes, length));
  }
  void capsFeaturesResult(const plat::Exception&, const std::set<std::string>& f) override {
    features = f;
    featureReplies++;
  }
  std::vector<std::string> events;
  std::function<void()> onDone;
  std::set<std::string> features;
  int featureReplies = 0;
};

// Asks for the features and waits for them: everything the helper wrote
// before has been read then.
bool roundTrip(AdminHelperClient& client, Recorder& rec) {
  // The helper answers in order on one pipe, so when the features reply has arrived every earlier
  // output and result has been read too.
  int before = rec.featureReplies;
  client.getCapsFeatures(&rec);
  return runUntil([&] { return rec.featureReplies > before; });
}

struct HelperMode {
  // The launched helper inherits the variable from this process; the destructor removes it again
  // when the scope ends.
  explicit HelperMode(const char* mode) { setenv("TQ_TEST_HELPER_MODE", mode, 1); }
  ~HelperMode() { unsetenv("TQ_TEST_HELPER_MODE"); }
};

TEST(AdminHelperClient, RequestsAndRepliesWithARealHelper) {
  childLoop();
  HelperMode mode("serve");
  testsupport::LogCapture log("caphelper", "AdminHelperClient,Admin", 100);
  // The wizard's display does not reach the helper.
  const char* display = getenv("DISPLAY");
  std::string savedDisplay = display ? display : "";
  setenv("DISPLAY", ":55", 1);
  setenv("XAUTHORITY", "/nonexistent/.Xauthority", 1);
  Owner owner;
  AdminHelperClient client(&owner);
  // The second call comes while the first launch is still under way, so it only logs "already
  // launching".
  client.launchHelper();
  client.launchHelper();
  EXPECT_EQ(log.count("already launching"), 1) << log.all();
  ASSERT_TRUE(runUntil([&] { return owner.ready > 0 || !owner.failures.empty(); })) << log.all();
  ASSERT_EQ(owner.ready, 1) << log.all();
  // Once the helper is connected, launchHelper calls helperReady at once: ready becomes 2 and
  // "already launched" is logged.
  client.launchHelper();
  EXPECT_EQ(owner.ready, 2);
  EXPECT_EQ(log.count("already launched"), 1);

  // Output before the result arrives; output after it does not.
  Recorder rec;
  client.runCmd({"outputs"}, &rec);
  ASSERT_TRUE(roundTrip(client, rec));
  // The output comes first as it was relayed and then as its last line without an end, both before
  // the done with an empty error text. The "after" output sent past the result is dropped.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"output before", "line before", "done 7 "}));
  EXPECT_TRUE(client.haveCloudCredsSvr());
  EXPECT_EQ(rec.features, (std::set<std::string>{"caps", "cancels=0"}));

  // The error form; then the next command sent from inside the callback.
  rec.events.clear();
  // Sending whoami from inside runCmdDone is allowed because the client clears the callback before
  // calling it.
  rec.onDone = [&] { client.runCmd({"whoami"}, &rec); };
  client.runCmd({"fail"}, &rec);
  ASSERT_TRUE(runUntil([&] { return rec.events.size() >= 4; }));
  EXPECT_EQ(rec.events[0], "done 0 [System-2] no such program");
  EXPECT_EQ(rec.events[1].rfind("output euid=", 0), 0u) << rec.events[1];
  // substr(6) removes "output" and keeps the space, so the line carries the same text as the
  // relayed output.
  EXPECT_EQ(rec.events[2], "line" + rec.events[1].substr(6));
  EXPECT_EQ(rec.events[3], "done 0 ");

  // A cancelled command: the helper hears of it and nothing is delivered.
  rec.events.clear();
  client.runCmd({"wait"}, &rec);
  ASSERT_TRUE(roundTrip(client, rec));
  // The helper answers this cancel with "late" and the result 9 anyway. The round trip after it
  // gives those a chance to arrive, and the empty event list shows they were discarded.
  client.cancel();
  ASSERT_TRUE(roundTrip(client, rec));
  EXPECT_EQ(rec.features, (std::set<std::string>{"caps", "cancels=1"}));
  EXPECT_TRUE(rec.events.empty());

  // The helper's log records arrive under "Admin".
  EXPECT_TRUE(runUntil([&] { return !log.find("Admin", "TestHelper: helper up as euid").empty(); }))
      << log.all();
  // The helper must have started without the wizard's display variables.
  EXPECT_EQ(log.find("Admin", "DISPLAY unset").size(), 1u) << log.all();
  // Restores the wizard's DISPLAY and drops XAUTHORITY so later tests see the environment as
  // before.
  if (display)
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  unsetenv("XAUTHORITY");
  EXPECT_EQ(log.count("launched"), 2);  // "launched" and "already launched"
  EXPECT_TRUE(owner.failures.empty());
}

// The helper connects and exits at once: the client reports helperReady, then one elevationFailed
// with empty text, and logs "Helper process died".
TEST(AdminHelperClient, AHelperThatClosesThePipeHasDied) {
  childLoop();
  HelperMode mode("close");
  testsupport::LogCapture log("capclose", "AdminHelperClient", 100);
  Owner owner;
  AdminHelperClient client(&owner);
  client.launchHelper();
  ASSERT_TRUE(runUntil([&] { return !owner.failures.empty(); })) << log.all();
  EXPECT_EQ(owner.failures, std::vector<std::string>{""});
  EXPECT_EQ(log.count("Helper process died"), 1) << log.all();
  EXPECT_EQ(owner.ready, 1);  // it was connected before it went away
}


// Starts the helper with the scripted consent; describes what happened.
std::string elevate(AuthorizationStandInConsent consent) {
  childLoop();
  // Scripts the authorization answer for this launch. The result string gathers the "launch error:
  // " log lines, each elevationFailed text and, when the helper came up, the first whoami event.
  AuthorizationStandInSetConsent(consent);
  HelperMode mode("serve");
  testsupport::LogCapture log("capelevate", "AdminHelperClient", 100);
  Owner owner;
  AdminHelperClient client(&owner);
  client.launchHelper();
  // "nothing happened" is returned when neither readiness nor failure arrives within runUntil's
  // wait.
  if (!runUntil([&] { return owner.ready > 0 || !owner.failures.empty(); })) return "nothing happened";
  std::string text;
  for (const std::string& t : log.texts())
    if (t.rfind("launch error: ", 0) == 0) text += t + "; ";
  for (const std::string& f : owner.failures) text += "failed " + f + "; ";
  if (owner.ready) {
    Recorder rec;
    client.runCmd({"whoami"}, &rec);
    // Waits for the output and its line; events[0] is the relayed output with the helper's
    // effective user id.
    if (!runUntil([&] { return rec.events.size() >= 2; })) return "no answer";
    text += rec.events[0];
  }
  return text;
}

TEST(AdminHelperClient, ElevationThroughTheAuthorizationService) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play a user with a saved root id";
  // Each case runs through asNobody, so the helper is launched from a process without root as its
  // effective id; only the granted elevation gives it euid 0.
  std::string granted = asNobody([] { return elevate(kAuthorizationStandInGrant); });
  EXPECT_EQ(granted.rfind("output euid=0 ", 0), 0u) << granted;

  std::string cancelled = asNobody([] { return elevate(kAuthorizationStandInCancel); });
  // A cancelled consent shows as ElevateCancelled both in the log and in elevationFailed, while a
  // denied one shows as LaunchFailed in both.
  EXPECT_EQ(cancelled.rfind("launch error: [ElevateCancelled] ", 0), 0u) << cancelled;
  EXPECT_NE(cancelled.find("; failed [ElevateCancelled] "), std::string::npos) << cancelled;

  std::string denied = asNobody([] { return elevate(kAuthorizationStandInDeny); });
  EXPECT_EQ(denied.rfind("launch error: [LaunchFailed] ", 0), 0u) << denied;
  EXPECT_NE(denied.find("; failed [LaunchFailed] "), std::string::npos) << denied;
}

// ---- The helper's command line ----

// In a fresh process: a private data directory, with the test key when
// withKey, "_AdminArgs" at preference priority and "Locale" "fr"; the
// helper's arguments after the program joined with "|", and the log.
void expectHelperArgs(bool withKey, const std::string& want, const std::string& wantLog) {
  // A per-process application name gives private configuration folders. With withKey, the
  // test-features key is written to the system configuration folder before the arguments are
  // built.
  testsupport::LogCapture log("capargs", "AdminHelperClient", 100);
  testsupport::TempDir tmp;
  std::string data = tmp.file("etc");
  os::AppInfo::set("argstest", "Tessaly", ("tqsetup-args-" + std::to_string(getpid())).c_str(), nullptr,
                   nullptr);
  os::AppInfo::setSysConfigDir(data.c_str());
  os::AppInfo::setUserConfigDir(tmp.file("home").c_str());
  plat::mkDirRecursive(data.c_str());
  if (withKey) testsupport::writeFile(data + "/TestFeaturesEnableKey", testsupport::testFeaturesKey());
  // The value is split into words with quoting: "-Log=*:file:100" and "two words" become two
  // separate arguments, as the expected string shows.
  plat::Configuration::global().set("_AdminArgs", "-Log=*:file:100 \"two words\"",
                                    plat::ConfigParameter::PriorityPreference);
  plat::Configuration::global().set("Locale", "fr", plat::ConfigParameter::PriorityCommandLine);
  Owner owner;
  AdminHelperClient client(&owner);
  std::vector<std::string> args = client.helperArgs();
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args[0], os::getProgramPath().str());
  std::string joined;
  for (size_t i = 1; i < args.size(); i++) joined += (i > 1 ? "|" : "") + args[i];
  EXPECT_EQ(joined, want);
  // When wantLog is empty the expected count is 0.
  EXPECT_EQ(log.count(wantLog), wantLog.empty() ? 0 : 1) << log.all();
}

TEST(AdminHelperClient, AdminArgsOnlyWithTheTestFeatures) {
  // Without the key, "_AdminArgs" is ignored and logged as such. The case with the key is skipped
  // when the build has no test-features key.
  TQ_IN_FRESH_PROCESS(expectHelperArgs(false, "-helper|-Locale=fr", "Ignoring _AdminArgs"));
  if (testsupport::testFeaturesKey().empty()) GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY";
  TQ_IN_FRESH_PROCESS(expectHelperArgs(true, "-helper|-Log=*:file:100|two words|-Locale=fr", ""));
}

}  // namespace

int main(int argc, char** argv) {
  // The same program serves as the helper when its first argument is "-helper". An exception there
  // is printed and gives exit status 1.
  if (argc > 1 && strcmp(argv[1], "-helper") == 0) {
    try {
      return runTestHelper(argv);
    } catch (const plat::Exception& e) {
      fprintf(stderr, "test helper: %s\n", e.displayText().str());
      return 1;
    }
  }
  return testsupport::runTests(argc, argv);
}
