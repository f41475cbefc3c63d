// The sign-in road end to end, on the stage of tests/e2e (Stage.h): the
// real wizard and helper as root in a private mount namespace, installed
// through the install road's fakes, then signed in against the hosted
// service's stand-in (SignInService.h) through the fake browser
// (fake_browser.sh, laid in as the wizard's "xdg-open"); the installed
// server is the fake of tests/e2e/fake_server, whose control channel runs
// as root in a namespace of its own that shares the channel's folder and
// root's configuration with the wizard's. The browser step, both
// redemptions, the join, the settings with "sysAuth" enabled, the server's
// configuration and "reload", the viewer's analytics setting and its
// launch with its token; and a redemption the service refuses, which ends
// on the error page with "retry" back to the initial page; and a sign-in
// that times out, which offers the choice again. The first runs
// with the wizard's diagnosis files on, and the service answers the
// server's redemption with a redirect whose address carries a password and
// the ticket, which the wizard follows. After every run no file of the
// stage holds a ticket, the state, a token, a password or the pass phrase
// (its hash only in the server's configuration), and nothing outside the
// namespace changed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/Hex.h"
#include "testsupport/PrivateRoot.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestFeaturesKey.h"
#include "testsupport/TestPki.h"
#include "tests/e2e/Stage.h"
#include "tests/e2e/signin/SignInService.h"
#include "tqcore/base/crypto/Sha.h"

namespace {

using e2e::SignInService;
using e2e::Stage;
using testsupport::sha256Hex;

const char kRedeem[] = "/authentication/1.1/tickets/redeem";
const char kControlDir[] = "/tmp/.ploxa-ploxaservice";

// The window's width in pixels on the sign-in choice on GNUstep, by the
// language shown: the design's figures. The choice widens the window only
// where its row of two columns (each its button with 20 px beside it, or
// its tag) does not fit 20 px inside the window's edges. Within 2 px, for
// a font that rounds a glyph differently.
const struct {
  const char* language;
  int width;
} kChoiceWidths[] = {{"en", 587}, {"de", 725}, {"es", 683}, {"fr", 681}, {"pt", 737}};
const int kWidthTolerance = 2;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool copyFile(const std::string& from, const std::string& to, mode_t mode) {
  unlink(to.c_str());
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  out.close();
  return in && out && chmod(to.c_str(), mode) == 0;
}

bool write(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  out.close();
  return out && chmod(path.c_str(), mode) == 0;
}

// The permission bits of a file (its path outside) in octal ("600"), or
// why there are none.
std::string modeOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing: " + path;
  if (!S_ISREG(st.st_mode)) return "not a regular file: " + path;
  char text[8];
  snprintf(text, sizeof text, "%o", unsigned(st.st_mode & 07777));
  return text;
}

class SignInRoad : public e2e::StageTest {
protected:
  void SetUp() override {
    StageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (testsupport::testFeaturesKey().empty()) GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY";
  }
  void TearDown() override {
    if (IsSkipped()) return;
    daemon.stop();
    if (service) {
      // The states the wizard sent, which the stand-ins saw.
      for (const std::string& state : service->seen("state")) stage.plant("the sign-in state", state);
      // The stand-in's own log: the state and the tickets only redacted.
      std::string log = testsupport::readFile(service->logPath());
      e2e::SecretScan scan = stage.secretScan();
      for (const e2e::SecretScan::Hit& hit : scan.find(log))
        ADD_FAILURE() << "the service's log holds " << scan.name(hit.secret) << " (" << hit.how << ")";
      EXPECT_FALSE(contains(log, "state=") && !contains(log, "state=<sha256:"));
    }
    for (const auto& file : stage.logFiles()) {
      for (size_t at = file.second.find("state="); at != std::string::npos;
           at = file.second.find("state=", at + 1))
        EXPECT_TRUE(file.second.compare(at + 6, 10, "<redacted>") == 0)
            << file.first << " holds a state not redacted";
    }
    StageTest::TearDown();
  }

  // Starts the service, then the stage with the sign-in stand-ins in it.
  // With diagnosis, the wizard writes its diagnosis files
  // (Stage::Options::diagnosis) and the service answers the server's
  // redemption first with a redirect that carries a password and the
  // ticket in its address. signInTimeoutSecs: Stage::Options's.
  bool start(SignInService::Fault fault = SignInService::None, bool diagnosis = false,
             int signInTimeoutSecs = -1) {
    SignInService::Options options;
    options.fault = fault;
    options.redirectRedeem = diagnosis;
    service.reset(new SignInService(options));
    if (!service->error().empty()) {
      ADD_FAILURE() << service->error();
      return false;
    }
    stage.plant("the server's ticket", service->serverTicket());
    stage.plant("the viewer's ticket", service->viewerTicket());
    stage.plant("the server's token", service->serverToken());
    stage.plant("the viewer's token", service->viewerToken());
    stage.plant("the redirect's password", service->redirectPassword());
    stage.plant("the redirect's Basic credentials", e2e::base64("e2e:" + service->redirectPassword()));
    // The wizard (and so its opener) runs with this environment.
    std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", ("/tmp/e2e/browser:" + path).c_str(), 1);
    setenv("TQ_FAKE_BROWSER_CA", "/tmp/e2e/ca.pem", 1);
    setenv("TQ_FAKE_BROWSER_RECORDS", "/tmp/e2e/rec", 1);
    setenv("TQ_FAKE_BROWSER_HOLD", "/tmp/e2e/browser.hold", 1);
    Stage::Options stageOptions = StageTest::options();
    stageOptions.diagnosis = diagnosis;
    stageOptions.signInTimeoutSecs = signInTimeoutSecs;
    stageOptions.beforeWizard = [this](Stage& s, std::string& why) { return prepare(s, why); };
    if (!stage.start(stageOptions)) {
      ADD_FAILURE() << stage.error();
      return false;
    }
    return true;
  }

  // The hosted configuration, the fake server (installed by the fake
  // installer, configured by the stage's "fake_server.conf"), the browser,
  // and the server's control channel, run as root in a namespace of its
  // own that shares the channel's folder and root's configuration.
  bool prepare(Stage& s, std::string& why) {
    std::string stageDir = s.outside("/tmp/e2e/rec");
    stageDir.resize(stageDir.size() - 4);
    std::string controlDir = s.outside("/tmp/e2e/control");
    bool ok = service->writeCloudConfig(s.outside("/etc/ploxa/CloudConfig.pkg")) &&
              copyFile(FAKE_SERVER, s.outside("/tmp/e2e/fakes/zivuzuderiz"), 0755) &&
              write(s.outside("/tmp/e2e/fake_server.conf"),
                    "records=/tmp/e2e/rec\ntoken_sha256=" + sha256Hex(service->serverToken()) +
                        "\ncaps_features=SYSTEM_AUTH\n",
                    0644) &&
              mkdir(s.outside("/tmp/e2e/browser").c_str(), 0755) == 0 &&
              copyFile(testsupport::sourceFile("tests/e2e/signin/fake_browser.sh"),
                       s.outside("/tmp/e2e/browser/xdg-open"), 0755) &&
              mkdir(controlDir.c_str(), 0700) == 0;
    if (!ok) return why = "cannot lay in the sign-in stand-ins", false;
    s.bind(kControlDir, controlDir);

    daemonRoot.bind("/tmp/e2e", stageDir);
    daemonRoot.bind(kControlDir, controlDir);
    daemonRoot.bind("/root/.ploxa", s.outside("/root/.ploxa/x").substr(0, s.outside("/root/.ploxa/x").size() - 2));
    std::string line = daemon.start(daemonRoot.command({"/tmp/e2e/fakes/zivuzuderiz", "-daemon"}));
    if (line != std::string("READY ") + kControlDir + "/zivuzuderiz.CtrlComms.0")
      return why = "the server's control channel did not start: " + line, false;
    return true;
  }

  // The path (under the page) of the element whose path ends with suffix.
  std::string find(const std::string& page, const std::string& suffix) {
    std::string list = stage.ui().ask("lists SetupDlg." + page);
    size_t start = 0;
    for (size_t lf = list.find('\n'); lf != std::string::npos; lf = list.find('\n', start)) {
      std::string path = list.substr(start, lf - start);
      start = lf + 1;
      path = path.substr(0, path.find(' '));
      if (path.size() >= suffix.size() &&
          path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return path;
    }
    ADD_FAILURE() << "no element ending in " << suffix << " in\n" << list;
    return page + "." + suffix;
  }

  // The install road up to the sign-in choice, then signing in (or the
  // trial).
  void installAndSignIn(bool trial = false) {
    ASSERT_TRUE(stage.waitForPage("initial")) << stage.error();
    ASSERT_TRUE(stage.click("initial.install"));
    ASSERT_TRUE(stage.waitForPage("signInChoose", 180)) << stage.error() << stage.dump();
    show("signInChoose");
    // The page may widen the window (the longer languages' labels), as
    // far as its row needs and no further: the window as wide as the
    // design says in each language.
    std::string shot = checkpoint("signInChoose-look");
    if (!shot.empty()) {
      expectChoiceLook(shot);
      if (GetParam() == "gnustep") expectChoiceWidth(shot);
    }
    ASSERT_TRUE(stage.click(find("signInChoose", trial ? ".trial.btn" : ".signIn.btn")));
  }

  // The choice as a user sees it: the banner widens with the window, the
  // window stays centred, the heading keeps 20 px from the window's edges,
  // the buttons keep the design's room from them on both sides (at least
  // the 20 px beside the row and the 20 px beside each button in its
  // column; in English some 59 pixels), and the divider between the
  // columns stands under the middle of the heading, whichever button's
  // label is the longer.
  void expectChoiceLook(const std::string& shot) {
    expectBannerSpans(shot);
    expectCentredAcross(shot);
    expectHeadingWithinMargins(shot, "signInChoose.text", 20);
    std::string trial = find("signInChoose", ".trial.btn");
    expectButtonsBalanced(shot, trial, 40);
    expectDividerUnderHeading(shot, "signInChoose.text", trial);
  }

  void expectChoiceWidth(const std::string& shot) {
    std::string language = wizardLanguage();
    for (const auto& expected : kChoiceWidths) {
      if (language != expected.language) continue;
      expectWindowWidth(shot, expected.width, kWidthTolerance);
      return;
    }
    ADD_FAILURE() << "no window width for the language \"" << language << "\"";
  }

  std::string records() { return stage.record("fake_server.txt"); }

  std::string serviceRequests() {
    std::string out;
    for (const auto& r : service->requests()) out += r.method + " " + r.target + " " + r.body + "\n";
    return out;
  }

  std::unique_ptr<SignInService> service;
  testsupport::PrivateRoot daemonRoot;
  testsupport::ChildProcess daemon;
};

TEST_P(SignInRoad, SignsInJoinsAppliesTheSettingsAndLaunchesWithTheViewersToken) {
  ASSERT_TRUE(start(SignInService::None, true));
  // The browser waits on the portal until the test has seen the page that
  // sent it there.
  ASSERT_TRUE(write(stage.outside("/tmp/e2e/browser.hold"), "", 0644));
  installAndSignIn();
  ASSERT_TRUE(stage.waitForPage("signingIn")) << stage.error();
  show("signingIn");
  EXPECT_EQ(wizardText("tqSetup_signingin_goto_browser"), stage.text("signingIn.text1"));
  ASSERT_TRUE(stage.waitUntil([&] { return contains(stage.record("browser.txt"), "open uid=0"); },
                              "the browser"));
  unlink(stage.outside("/tmp/e2e/browser.hold").c_str());

  // The browser step: the portal's redirect came back through "-uri".
  ASSERT_TRUE(stage.waitForPage("settings", 180)) << stage.error() << stage.record("browser.txt");
  show("settings");
  std::string settingsShot = checkpoint("settings-look");
  const std::vector<std::string> indicators = {"settings.ploxaAuth", "settings.sysAuth",
                                               "settings.analytics", "settings.updates"};
  if (!settingsShot.empty()) {
    expectBanner(settingsShot);
    // A page after the choice, which may have widened the window.
    expectBannerSpans(settingsShot);
    expectCentredAcross(settingsShot);
    expectBlueButton(settingsShot, "settings.launch");
    EXPECT_EQ("1", stage.stateField("settings.ploxaAuth", "value"));
    expectRadiosDiffer(settingsShot, "settings.launch", "settings.ploxaAuth", "settings.sysAuth");
    expectIndicatorsWhole(settingsShot, "settings.launch", indicators);
    expectCheckTitlesEven(settingsShot, "settings.launch", indicators);
  }
  // A password too short: "Launch" says why inside the window and sends
  // nothing.
  ASSERT_EQ("1\n\n", stage.ui().ask("settext SetupDlg.settings.pwd.clear abc"));
  ASSERT_TRUE(stage.click("settings.launch"));
  ASSERT_TRUE(stage.waitUntil([&] { return stage.stateField("settings.info", "shown") == "1"; },
                              "the message of a short password"));
  EXPECT_EQ(wizardText("smisc_ploxaauthuserdlg_info_too_short"),
            stage.text("settings.info.split.textLayout.text"));
  EXPECT_EQ("settings", stage.shownPage());
  EXPECT_FALSE(contains(records(), "\nreload\n")) << records();
  std::string shortShot = checkpoint("settings-short-password");
  if (!shortShot.empty()) expectErrorFrameShown(shortShot, "settings.launch");
  show("settings");
  // The hand-off's status follows the page: the "-uri" process ends after
  // the wizard took the address, and the browser writes its status then.
  std::string browser;
  EXPECT_TRUE(stage.waitUntil([&] { return contains(browser = stage.record("browser.txt"), "handoff status="); },
                              "the hand-off's end in the browser's record"));
  showRecord("the browser", browser);
  showRecord("the hosted service", serviceRequests());
  EXPECT_TRUE(contains(browser, "open uid=0 " + service->base() + "/auth/download_first?state=<redacted>"))
      << browser;
  EXPECT_TRUE(contains(browser, "handoff status=0")) << browser;
  // The portal saw the wizard's state, which the scan looks for too.
  EXPECT_EQ(1u, service->seen("state").size());

  // Two redemptions, one for each ticket; the server's went on to where
  // its redirect led, with the password in its address as Basic
  // credentials and the ticket in its query.
  std::string bodies;
  int redirected = 0;
  for (const auto& r : service->requests()) {
    if (r.path != kRedeem) continue;
    bodies += r.target + " " + r.body + "\n";
    std::string ticketQuery = "?ticket=" + SignInService::redacted(service->serverTicket());
    redirected += r.target == kRedeem + ticketQuery && r.header("Authorization") == "<redacted>";
  }
  EXPECT_EQ(3, service->count(kRedeem)) << bodies;
  EXPECT_EQ(1, redirected) << bodies;
  EXPECT_TRUE(contains(bodies, SignInService::redacted(service->serverTicket()))) << bodies;
  EXPECT_TRUE(contains(bodies, SignInService::redacted(service->viewerTicket()))) << bodies;
  // The diagnosis files: the HTTP archive and the hosted requests' dump.
  EXPECT_NE("", testsupport::readFileIfAny(
                    stage.outside("/root/.ploxa/config.d/ploxaconnectsetup.d/httpRequests.har")));
  EXPECT_TRUE(contains(stage.wizardLog(), "Response data for ")) << "no hosted request dumped";
  // With their bodies, secret members redacted: the redemption's ticket
  // and the token it answers with.
  EXPECT_TRUE(contains(stage.wizardLog(), "\"ticket\":\"<redacted>\"")) << "no request body dumped";
  EXPECT_TRUE(contains(stage.wizardLog(), "\"value\":\"<redacted>\"")) << "no answer body dumped";

  // The join read the token from a private file, which is gone now.
  EXPECT_TRUE(contains(records(), "joincloud token=ok mode=0600 uid=0\n")) << records();
  std::string left = testsupport::runCommand("find '" + stage.outside("/tmp/.ploxa-0/x").substr(
                                                 0, stage.outside("/tmp/.ploxa-0/x").size() - 2) +
                                             "' -name 'svrToken*'");
  EXPECT_EQ("", left);

  // "sysAuth" may be chosen: the joined team has "SYSTEM_AUTH".
  EXPECT_EQ("1", stage.stateField("settings.sysAuth", "enabled"));
  EXPECT_EQ("1", stage.stateField("settings.ploxaAuth", "value"));
  // The proposed pass phrase is not shown to automation: type one of the
  // test's own into the field that shows.
  // Long enough that either half of it is found (Stage::secretsInFiles).
  std::string phrase = "pw-" + sha256Hex(service->serverToken() + "/password").substr(0, 24);
  stage.plant("the pass phrase", phrase);
  ASSERT_EQ("1\n\n", stage.ui().ask("settext SetupDlg.settings.pwd.clear " + phrase));

  // The choices: the server's own password, no update
  // checks, analytics on.
  ASSERT_EQ("1\n\n", stage.ui().ask("click SetupDlg.settings.updates 0"));
  std::string uncheckedShot = checkpoint("settings-updates-off");
  if (!uncheckedShot.empty())
    expectIndicatorsWhole(uncheckedShot, "settings.launch", indicators);
  ASSERT_TRUE(stage.click("settings.launch"));
  // The message has gone and the window fits the page again: nothing
  // lies outside it, as the wizard ends. A wizard that has already ended
  // (it quits half a second after launching) shows nothing to cut.
  std::string layout = stage.ui().ask("checklayout SetupDlg");
  const char* closed = testsupport::MuiCommsClient::Closed;
  if (layout.compare(0, strlen(closed), closed) != 0) {
    EXPECT_EQ("\n\n", layout) << "right after the launch:\n" << layout;
  }
  EXPECT_EQ(0, stage.waitExit(120)) << stage.wizardStderr();
  std::string running;
  EXPECT_TRUE(stage.waitUntil([&] { return (running = stage.leftovers()).empty(); }, "the helper's end", 30))
      << running;

  // The server's configuration holds the choices and it was told to reload.
  std::string config = testsupport::readFile(stage.outside("/root/.ploxa/config.d/zivuzuderiz"));
  EXPECT_TRUE(contains(config, "Authentication=PloxaAuth\n")) << config;
  EXPECT_TRUE(contains(config, "EnableAnalytics=1\n")) << config;
  EXPECT_TRUE(contains(config, "EnableAutoUpdateChecks=0\n")) << config;
  EXPECT_TRUE(contains(config, "Password=")) << config;
  EXPECT_FALSE(contains(config, phrase)) << "the password is stored hashed";
  size_t hash = config.find("Password=");
  // Its hash belongs in the server's configuration, and nowhere else.
  if (hash != std::string::npos)
    stage.plant("the pass phrase's hash", config.substr(hash + 9, config.find('\n', hash) - hash - 9),
                "/root/.ploxa/config.d/zivuzuderiz");
  std::string rec = records();
  size_t reload = rec.find("\nreload\n");
  ASSERT_NE(std::string::npos, reload) << rec;
  EXPECT_TRUE(contains(rec.substr(reload), "config Authentication=PloxaAuth\n")) << rec;
  EXPECT_TRUE(contains(rec.substr(reload), "config Password=<set>\n")) << rec;

  // The viewer's analytics choice, and the viewer opened with its token.
  std::string viewer = testsupport::readFile(stage.outside("/root/.ploxa/config.d/ploxaviewer"));
  EXPECT_TRUE(contains(viewer, "EnableAnalytics=1")) << viewer;
  std::string open = stage.record("open.argv");
  const std::string tokenArgs = "/Applications/Ploxa Viewer.app\n--args\n-signInToken\n";
  EXPECT_EQ(0u, open.find(tokenArgs)) << open;
  // The token's file is the viewer's: the one file that may hold it.
  if (open.compare(0, tokenArgs.size(), tokenArgs) == 0) {
    std::string file = open.substr(tokenArgs.size());
    stage.plant("the viewer's token", service->viewerToken(), file.substr(0, file.find('\n')));
  }
  EXPECT_EQ(sha256Hex(service->viewerToken()) + "\n", stage.record("open.token.sha256"));
  EXPECT_EQ("600\n", stage.record("open.tokenmode"));
  // Every file the run left that holds a secret or its hash is root's
  // alone: the server's configuration (the pass phrase's hash), the HTTP
  // archive, the server's credentials and the viewer's token (the server's
  // token file was 0600 at the join, and is gone).
  std::vector<std::string> secretFiles = {"/root/.ploxa/config.d/zivuzuderiz",
                                          "/root/.ploxa/config.d/ploxaconnectsetup.d/httpRequests.har",
                                          "/root/.ploxa/config.d/zivuzuderiz.d/CloudCredentials.bed"};
  if (open.compare(0, tokenArgs.size(), tokenArgs) == 0) {
    std::string file = open.substr(tokenArgs.size());
    secretFiles.push_back(file.substr(0, file.find('\n')));
  }
  for (const std::string& file : secretFiles) {
    std::string path = stage.outside(file);
    EXPECT_EQ("600", modeOf(path)) << file;
    struct stat st;
    EXPECT_TRUE(lstat(path.c_str(), &st) == 0 && st.st_uid == 0) << file << " is not root's";
  }
  ASSERT_TRUE(stage.waitUntil([&] { return contains(records(), "showexistingstatus uid=0"); },
                              "the server's status command"));
  showRecord("the installed server", records());
  showRecord("open argv", open);
}

TEST_P(SignInRoad, ARefusedRedemptionEndsOnTheErrorPageAndRetryStartsAgain) {
  ASSERT_TRUE(start(SignInService::RedeemRefused));
  installAndSignIn(true);
  ASSERT_TRUE(stage.waitForPage("error", 180)) << stage.error() << stage.record("browser.txt");
  show("error");
  EXPECT_TRUE(contains(stage.record("browser.txt"),
                       "open uid=0 " + service->base() + "/auth/sign_up/software_trial?state=<redacted>"))
      << stage.record("browser.txt");
  EXPECT_NE("", stage.text("error.detail"));
  EXPECT_EQ(1, service->count(kRedeem)) << serviceRequests();
  EXPECT_FALSE(contains(records(), "joincloud")) << records();
  ASSERT_TRUE(stage.click("error.retry"));
  ASSERT_TRUE(stage.waitForPage("initial")) << stage.error();
  show("initial");
}

TEST_P(SignInRoad, ASignInThatTimesOutOffersTheChoiceAgainSayingSo) {
  ASSERT_TRUE(start(SignInService::None, false, 3));
  // The browser never comes back: the wizard gives up waiting after 3 s.
  ASSERT_TRUE(write(stage.outside("/tmp/e2e/browser.hold"), "", 0644));
  installAndSignIn();
  ASSERT_TRUE(stage.waitUntil([&] { return contains(stage.record("browser.txt"), "open uid=0"); },
                              "the browser"));
  std::string timedOut = wizardText("tqSetup_signinchoose_timeout");
  ASSERT_TRUE(stage.waitUntil(
      [&] { return stage.shownPage() == "signInChoose" && stage.text("signInChoose.text") == timedOut; },
      "the choice again, saying that signing in timed out"))
      << stage.dump();
  show("signInChoose");
  // The longer heading wraps inside the window's margins, its lines even,
  // and the page keeps the look of the first choice.
  std::string shot = checkpoint("signInChoose-timedOut");
  if (!shot.empty()) expectChoiceLook(shot);
}

INSTANTIATE_TEST_SUITE_P(Ui, SignInRoad, testing::ValuesIn(e2e::roadBackends()), e2e::backendName);

}  // namespace
