// The install road end to end (Stage.h): the real wizard, as root in a
// private mount namespace, with its real helper, the HTTPS download server
// and the fake system tools. "Accept and Install" through both downloads
// and the installation to the sign-in choice, "noSignIn", the launch and
// the exit; then the failures: the installer's status 3, a missing server
// package, each with "retry" back to the initial page, and after status 3
// a second installation to the sign-in choice; a redirected download,
// which is not followed. Each runs headless and on GNUstep; there the
// download page's full bar shows the accent colour from end to end in a
// screenshot. After every run no file of the stage holds a secret (the
// stage's download addresses carry a password and a ticket, and so do
// the addresses the fake installer prints: one in two pieces, one with a
// NUL before its "@", two in a line of 1 MiB) and nothing outside the
// namespace changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "libs/tqSetup/OutputTail.h"
#include "testsupport/TestPki.h"
#include "tests/e2e/Stage.h"

namespace {

using e2e::Stage;

const char kServerFile[] = "Ploxa-Server-Latest-MacOSX-universal.pkg";
const char kViewerFile[] = "Ploxa-Viewer-Latest-MacOSX-universal.dmg";

// The first line of a log that holds text, "" when none.
std::string logLine(const std::string& log, const std::string& text) {
  size_t at = log.find(text);
  if (at == std::string::npos) return "";
  size_t start = log.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return log.substr(start, log.find('\n', at) - start);
}

// The time of a log line ("<14> 2026-12-13T14:05:28.317Z host ...") in
// milliseconds since the epoch; 0 when it has none.
int64_t logTimeMs(const std::string& line) {
  size_t at = line.find("> ");
  struct tm fields = {};
  int ms = 0;
  if (at == std::string::npos) return 0;
  const char* rest = strptime(line.c_str() + at + 2, "%Y-%m-%dT%H:%M:%S", &fields);
  if (!rest || sscanf(rest, ".%3dZ", &ms) != 1) return 0;
  return int64_t(timegm(&fields)) * 1000 + ms;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class Road : public e2e::StageTest {
protected:
  void TearDown() override {
    // Whatever happened: no secret in any log.
    if (!IsSkipped() && !hostBefore.empty())
      for (const std::string& found : unredactedValues()) ADD_FAILURE() << found;
    StageTest::TearDown();
  }

  // Query values the log lines must show redacted ("ticket=<redacted>").
  std::vector<std::string> unredactedValues() {
    std::vector<std::string> found;
    for (const auto& file : stage.logFiles()) {
      for (const char* name : {"ticket=", "state=", "token=", "Token="}) {
        for (size_t at = file.second.find(name); at != std::string::npos;
             at = file.second.find(name, at + 1)) {
          std::string value = file.second.substr(at + strlen(name), 10);
          if (value.compare(0, 10, "<redacted>") != 0)
            found.push_back(file.first + ": " + file.second.substr(at, 40));
        }
      }
    }
    return found;
  }

  // Waits until the page shows text in "text" and its bar stands above
  // from and below its end: the download or installation is on its way.
  bool waitForProgress(const std::string& page, const std::string& text, int from) {
    return stage.waitUntil(
        [&] {
          int value = progress(page);
          return stage.shownPage() == page && contains(stage.text(page + ".text"), text) &&
                 value > from && value < 100;
        },
        page + " progress of " + text);
  }

  // Clicks "retry" on the error page: the initial page is back.
  void retry() {
    ASSERT_TRUE(stage.click("error.retry"));
    ASSERT_TRUE(stage.waitForPage("initial")) << stage.error();
    show("initial");
    EXPECT_EQ(wizardText("tqSetup_initial_accept_and_install"), stage.text("initial.install"));
  }

  // Starts the stage's variant, clicks "Accept and Install" and waits for
  // the error page that the variant ends on.
  void installToTheErrorPage(const char* variant, bool diagnosis = false) {
    Stage::Options options = this->options();
    options.variant = variant;
    options.diagnosis = diagnosis;
    installToTheErrorPage(options);
  }
  void installToTheErrorPage(const Stage::Options& options) {
    ASSERT_TRUE(stage.start(options)) << stage.error();
    ASSERT_TRUE(stage.waitForPage("initial")) << stage.error();
    ASSERT_TRUE(stage.click("initial.install"));
    ASSERT_TRUE(stage.waitForPage("error", 120)) << stage.error();
  }

  void installRoad(const Stage::Options& options);

  // In the screenshot, a bar of the size "state" reports for the element,
  // within its dialog's content area, shows colour from end to end. The
  // bar's "pos" is relative to a layout without a name, which "state"
  // cannot reach: the content area and the size place it.
  void expectFullBar(const std::string& shot, const std::string& bar, const std::string& colour) {
    e2e::Screenshot image;
    std::string why;
    ASSERT_TRUE(image.load(shot, &why)) << why;
    Stage::Rect area = stage.contentRect("SetupDlg");
    ASSERT_GT(area.w, 0) << stage.error();
    // A capture of the content area alone (on the caller's display).
    if (image.width == area.w && image.height == area.h) area.x = area.y = 0;
    int w = 0, h = 0;
    ASSERT_EQ(2, sscanf(stage.stateField(bar, "size").c_str(), "%d,%d", &w, &h)) << stage.state(bar);
    ASSERT_GT(w, 4);
    // The first run of colour as wide as the bar, from the top left below
    // the banner (whose blue is the same).
    for (int y = area.y + bannerHeight(); y < area.y + area.h; y++) {
      for (int x = area.x; x + w <= area.x + area.w; x++) {
        if (image.colour(x, y) != colour || image.colour(x - 1, y) == colour) continue;
        int end = x;
        while (end < area.x + area.w && image.colour(end, y) == colour) end++;
        if (end - x != w) continue;
        // Both ends, on the bar's middle line.
        EXPECT_EQ(colour, image.colour(x, y + h / 2)) << shot;
        EXPECT_EQ(colour, image.colour(x + w - 1, y + h / 2)) << shot;
        EXPECT_NE(colour, image.colour(x + w, y + h / 2)) << shot;
        return;
      }
    }
    ADD_FAILURE() << "no bar " << w << " wide in " << colour << " in the dialog at " << area.x << ","
                  << area.y << " " << area.w << "x" << area.h << " of " << shot;
  }

};

// The whole road to the exit, as root or as the test user.
void Road::installRoad(const Stage::Options& options) {
  ASSERT_TRUE(stage.start(options)) << stage.error();
  EXPECT_TRUE(contains(stage.modal().ask("dialogs"), " SetupDlg\n")) << stage.modal().ask("dialogs");
  ASSERT_TRUE(stage.waitForPage("initial")) << stage.error();
  std::string initialShot = checkpoint("initial");
  if (!initialShot.empty()) {
    expectBanner(initialShot);
    expectBlueButton(initialShot, "initial.install");
  }
  show("initial");
  EXPECT_EQ(wizardText("tqSetup_initial_accept_and_install"), stage.text("initial.install"));
  // The agreement's link, as its text reads in the wizard's language.
  std::string eula = wizardText("tqSetup_initial_eula_pp_html_fmt");
  eula = eula.substr(eula.find("\">") + 2);
  eula = eula.substr(0, eula.find("</a>"));
  EXPECT_TRUE(contains(stage.text("initial.eula"), eula)) << stage.text("initial.eula") << "\n" << eula;

  // Two downloads, each seen half done before the server sends the rest.
  ASSERT_TRUE(stage.click("initial.install"));
  ASSERT_TRUE(waitForProgress("download", "Viewer", 0)) << stage.error();
  show("download");
  stage.release(kViewerFile);
  ASSERT_TRUE(waitForProgress("download", "Server", 0)) << stage.error();
  show("download");
  stage.release(kServerFile);

  // The server's package but for its last byte: a full bar, in the
  // accent colour from end to end.
  ASSERT_TRUE(stage.waitUntil([&] { return stage.shownPage() == "download" && progress("download") == 100; },
                              "a full download bar"))
      << stage.error();
  std::string shot = checkpoint("download-full");
  if (!shot.empty()) expectFullBar(shot, "download.progress", "#288cf4");
  stage.release(std::string(kServerFile) + ".end");

  // The installation: the installer's first line has moved the bar.
  ASSERT_TRUE(waitForProgress("install", "Server", 20)) << stage.error();
  show("install");
  stage.release("installer");
  ASSERT_TRUE(stage.waitForPage("signInChoose")) << stage.error();
  show("signInChoose");

  std::string log = stage.serverLog();
  showRecord("download server", log);
  // Both addresses carried the stage's ticket and password, which the
  // wizard's log shows only redacted.
  EXPECT_TRUE(contains(log, std::string("GET /hold/ok/download/file/viewer.files/") + kViewerFile +
                                " 200 ?ticket=<redacted>"))
      << log;
  EXPECT_TRUE(contains(log, std::string("GET /hold/ok/download/file/ploxa.files/") + kServerFile +
                                " 200 ?ticket=<redacted>"))
      << log;
  std::string downloading = logLine(stage.wizardLog(), "Pkg: Downloading Tessaly Server from");
  EXPECT_TRUE(contains(downloading, "from https://<redacted>@127.0.0.1:") &&
              endsWith(downloading, std::string(kServerFile) + "?ticket=<redacted>"))
      << downloading;
  // The installer printed an address of its own in two pieces: the log
  // holds it as one line, redacted.
  std::string mirror = logLine(stage.wizardLog(), "installer: mirror");
  EXPECT_TRUE(endsWith(mirror, "Pkg: installer: mirror https://<redacted>@mirror.example/p?ticket=<redacted>"))
      << mirror;
  // An address with a NUL before its "@" is redacted whole; of the line of
  // 1 MiB the log holds the head, up to a blank, and a count of the rest.
  std::string audit = logLine(stage.wizardLog(), "installer: audit https:");
  EXPECT_TRUE(endsWith(audit, "Pkg: installer: audit https://<redacted>@mirror.example/p?ticket=<redacted>"))
      << audit;
  // So are those with a vertical tab or a form feed before it; one broken
  // by a carriage return reaches the log as two lines, neither of which
  // shows what it holds.
  for (const std::string name : {"audit-vt", "audit-ff"}) {
    std::string line = logLine(stage.wizardLog(), "installer: " + name + " ");
    EXPECT_TRUE(endsWith(line, "Pkg: installer: " + name + " https://<redacted>@mirror.example/p?ticket=<redacted>"))
        << line;
  }
  std::string broken = logLine(stage.wizardLog(), "installer: audit-cr ");
  EXPECT_TRUE(endsWith(broken, "Pkg: installer: audit-cr https://<redacted>")) << broken;
  std::string brokenTail = logLine(stage.wizardLog(), "Pkg: @mirror.example/");
  EXPECT_TRUE(endsWith(brokenTail, "Pkg: @mirror.example/p?ticket=<redacted>")) << brokenTail;
  // Two broken by a line feed after the "@": the rest on the next line,
  // host and path or the query alone, shows no ticket either.
  std::string atLf = logLine(stage.wizardLog(), "installer: probe-at-lf ");
  EXPECT_TRUE(endsWith(atLf, "Pkg: installer: probe-at-lf https://<redacted>@")) << atLf;
  std::string atLfRest = logLine(stage.wizardLog(), "Pkg: mirror.example/p?");
  EXPECT_TRUE(endsWith(atLfRest, "Pkg: mirror.example/p?ticket=<redacted>")) << atLfRest;
  std::string pathLf = logLine(stage.wizardLog(), "installer: probe-path-lf ");
  EXPECT_TRUE(endsWith(pathLf, "Pkg: installer: probe-path-lf https://<redacted>@mirror.example/dl/pkg"))
      << pathLf;
  std::string pathLfRest = logLine(stage.wizardLog(), "Pkg: ?ticket=");
  EXPECT_TRUE(endsWith(pathLfRest, "Pkg: ?ticket=<redacted>")) << pathLfRest;
  // Three broken by a line feed right after the "?", an "&" and the "#":
  // the items at the next line's start show no value.
  struct {
    const char* probe;
    const char* firstLogged;
    const char* rest;
    const char* restLogged;
  } const itemsLf[] = {
      {"probe-query-lf", "https://mirror.example/p?", "Pkg: ticket=", "Pkg: ticket=<redacted>&state=<redacted>"},
      {"probe-amp-lf", "https://mirror.example/p?ticket=<redacted>&", "Pkg: state=", "Pkg: state=<redacted>"},
      {"probe-hash-lf", "https://mirror.example/cb", "Pkg: access_token=", "Pkg: access_token=<redacted>"},
  };
  for (const auto& probe : itemsLf) {
    std::string first = logLine(stage.wizardLog(), std::string("installer: ") + probe.probe + " ");
    EXPECT_TRUE(endsWith(first, std::string("Pkg: installer: ") + probe.probe + " " + probe.firstLogged)) << first;
    std::string rest = logLine(stage.wizardLog(), probe.rest);
    EXPECT_TRUE(endsWith(rest, probe.restLogged)) << rest;
  }
  std::string head = logLine(stage.wizardLog(), "installer: long");
  EXPECT_TRUE(contains(head, "Pkg: installer: long https://<redacted>@mirror.example/h word word") &&
              endsWith(head, " word") && head.size() < 65536 + 200)
      << head.substr(0, 200) << " ... " << head.size() << " bytes";
  std::string rest = logLine(stage.wizardLog(), "more bytes of this line not logged)");
  EXPECT_TRUE(contains(rest, "Pkg: (") && rest.size() - rest.find("Pkg: (") < 60) << rest;

  // The installer ran on the helper's root-owned copy of the package.
  std::string argv = stage.record("installer.argv");
  showRecord("installer argv", argv);
  std::vector<std::string> args;
  for (size_t start = 0, lf; (lf = argv.find('\n', start)) != std::string::npos; start = lf + 1)
    args.push_back(argv.substr(start, lf - start));
  ASSERT_EQ(5u, args.size()) << argv;
  EXPECT_EQ("/usr/sbin/installer", args[0]);
  EXPECT_EQ("-pkg", args[1]);
  EXPECT_EQ("-target", args[3]);
  EXPECT_EQ("/", args[4]);
  EXPECT_TRUE(endsWith(args[2], ".pkg")) << args[2];
  EXPECT_FALSE(contains(args[2], "/installer/")) << "not the wizard's own file: " << args[2];
  std::string pkgStat = stage.record("installer.pkgstat");
  EXPECT_EQ("0 0", pkgStat.substr(0, 3)) << pkgStat;

  // The viewer: copied by the helper, root's, without set-id bits.
  std::string app = stage.outside("/Applications/Ploxa Viewer.app");
  struct stat st;
  ASSERT_EQ(0, lstat(app.c_str(), &st)) << app;
  EXPECT_EQ(0u, st.st_uid);
  ASSERT_EQ(0, lstat((app + "/Contents/MacOS/Ploxa Viewer").c_str(), &st));
  EXPECT_EQ(0u, st.st_uid);
  EXPECT_EQ(0u, st.st_mode & 07000) << std::oct << st.st_mode;
  char mode[8];
  snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
  showRecord("/Applications/Ploxa Viewer.app/Contents/MacOS/Ploxa Viewer",
             "owner " + std::to_string(st.st_uid) + ", mode " + mode);
  std::string hdiutil = stage.record("hdiutil.calls");
  showRecord("hdiutil", hdiutil);
  std::string workDir = options.asUser ? "/tmp/.ploxa-65534/installer/" : "/tmp/.ploxa-0/installer/";
  EXPECT_TRUE(contains(hdiutil, "attach " + workDir)) << hdiutil;

  // "noSignIn": the viewer opens, the server shows its status, and the
  // wizard ends with 0 after "Exiting". How long its exit timer runs is the
  // dialog's unit test's to say, on the loop's clock; here the time is only
  // shown, since the tear-down after it follows the machine's speed.
  ASSERT_TRUE(stage.click("signInChoose.noSignIn"));
  std::string exitingLine;
  ASSERT_TRUE(stage.waitUntil([&] { return !(exitingLine = logLine(stage.wizardLog(), "SetupDlg: Exiting")).empty(); },
                              "Exiting in the log"));
  // The loop has ended and the wizard torn down once the automation
  // connection closes; the process's own end follows (with the sanitizers'
  // checks at exit).
  ASSERT_TRUE(stage.ui().waitClosed(30000)) << "the wizard did not end";
  int64_t closedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  int64_t ms = closedAt - logTimeMs(exitingLine);
  int code = stage.waitExit(30);
  EXPECT_EQ(0, code) << stage.wizardStderr();
  std::string left;
  EXPECT_TRUE(stage.waitUntil([&] { return (left = stage.leftovers()).empty(); }, "the helper's end", 30))
      << left;
  showRecord("the wizard", "ended with " + std::to_string(code) + ", its loop " + std::to_string(ms) +
                               " ms after \"Exiting\"");
  EXPECT_EQ("/Applications/Ploxa Viewer.app\n", stage.record("open.argv"));
  showRecord("open argv", stage.record("open.argv"));
  ASSERT_TRUE(stage.waitUntil([&] { return !stage.record("server.calls").empty(); },
                              "the server's status command"));
  EXPECT_EQ("-service -showexistingstatus\n", stage.record("server.calls"));
  showRecord("server", stage.record("server.calls"));
  EXPECT_TRUE(contains(stage.record("hdiutil.calls"), "detach /Volumes/Ploxa Viewer"))
      << stage.record("hdiutil.calls");
  if (options.diagnosis && !options.asUser) {
    // Both downloads are in the wizard's HTTP archive, which the stage's
    // scan reads with every other file.
    std::string har = testsupport::readFileIfAny(
        stage.outside("/root/.ploxa/config.d/ploxaconnectsetup.d/httpRequests.har"));
    EXPECT_TRUE(contains(har, kViewerFile) && contains(har, kServerFile)) << har;
  }
}

TEST_P(Road, AcceptAndInstallDownloadsInstallsAndLaunches) {
  Stage::Options options = this->options();
  options.hold = true;
  options.holdServerTail = true;
  options.diagnosis = true;
  installRoad(options);
}

// The initial page's link opens the package choice, whose heading keeps
// 20 px from the window's edges with no word alone on its last line;
// "back" returns to the initial page.
TEST_P(Road, ThePackageChoiceShowsItsHeadingEvenlyWrapped) {
  ASSERT_TRUE(stage.start(options())) << stage.error();
  ASSERT_TRUE(stage.waitForPage("initial")) << stage.error();
  ASSERT_TRUE(stage.click("initial.choosePkg"));
  ASSERT_TRUE(stage.waitForPage("choosePkg")) << stage.error();
  show("choosePkg");
  EXPECT_EQ(wizardText("tqSetup_choosepkg_components"), stage.text("choosePkg.text"));
  std::string shot = checkpoint("choosePkg-look");
  if (!shot.empty()) {
    expectBannerSpans(shot);
    expectCentredAcross(shot);
    expectHeadingWithinMargins(shot, "choosePkg.text", 20);
  }
  ASSERT_TRUE(stage.click("choosePkg.back"));
  ASSERT_TRUE(stage.waitForPage("initial")) << stage.error();
}

// The wizard as a user: the helper is elevated through sudo, under a rule
// that only the namespace holds.
TEST_P(Road, AsUserTheHelperIsElevatedThroughSudo) {
  if (!Stage::userUnavailable().empty()) GTEST_SKIP() << Stage::userUnavailable();
  Stage::Options options = this->options();
  options.hold = true;
  options.holdServerTail = true;
  options.asUser = true;
  installRoad(options);
  EXPECT_TRUE(contains(stage.wizardLog(), "PkgVwr: Set EulaAccepted in /tmp/e2e/uhome/.ploxa/config.d/ploxaviewer"))
      << stage.wizardLog();
}

TEST_P(Road, AsUserWithoutTheSudoRuleElevationFails) {
  if (!Stage::userUnavailable().empty()) GTEST_SKIP() << Stage::userUnavailable();
  Stage::Options options = this->options();
  options.asUser = true;
  options.sudoRule = false;
  ASSERT_NO_FATAL_FAILURE(installToTheErrorPage(options));
  show("error");
  EXPECT_EQ(wizardText("tqSetup_install_elevation_failed"), stage.text("error.detail"));
  EXPECT_EQ("", stage.record("installer.argv"));
  retry();
}

TEST_P(Road, InstallerStatusThreeShowsItsOutputAndRetryInstallsAgain) {
  Stage::Options options = this->options();
  options.variant = "status3";
  options.hold = true;
  ASSERT_TRUE(stage.start(options)) << stage.error();
  // The first round goes through unheld.
  const std::string held[] = {kViewerFile, kServerFile, "installer"};
  for (const std::string& name : held) stage.release(name);
  ASSERT_TRUE(stage.waitForPage("initial")) << stage.error();
  ASSERT_TRUE(stage.click("initial.install"));
  ASSERT_TRUE(stage.waitForPage("error", 120)) << stage.error();
  show("error");
  EXPECT_EQ(wizardText("tqSetup_install_errorcode_fmt", loc::FormatArgs().addInt(3)),
            stage.text("error.detail"));
  EXPECT_EQ("1", stage.stateField("error.cmdOutBtn", "shown"));

  // The output box is modal: the click answers once it is closed, from
  // the second connection.
  ASSERT_TRUE(stage.ui().send("click SetupDlg.error.cmdOutBtn\n"));
  ASSERT_TRUE(stage.waitUntil([&] { return contains(stage.modal().ask("dialogs"), " messagebox"); },
                              "the output box"));
  std::string shown = stage.dialogText("messagebox", ".msg");
  showRecord("installer output", shown);
  // The box is no wider than the wizard's window: by the sizes "state"
  // reports and, on a display, where the windows show.
  // The first connection waits for the click's answer: the second asks.
  auto width = [&](const std::string& dialog) {
    std::string state = "\n" + stage.modal().ask("state " + dialog);
    size_t line = state.find("\nsize ");
    int w = 0;
    if (line == std::string::npos || sscanf(state.c_str() + line, "\nsize %d", &w) != 1)
      ADD_FAILURE() << "no size in the state of " << dialog << ":" << state;
    return w;
  };
  int boxWidth = width("messagebox");
  EXPECT_GT(boxWidth, 0);
  EXPECT_LE(boxWidth, width("SetupDlg"));
  if (!stage.display().empty()) {
    checkpoint("error-output");
    Stage::Rect box = stage.contentRect("messagebox"), wizard = stage.contentRect("SetupDlg");
    ASSERT_GT(box.w, 0) << stage.error();
    ASSERT_GT(wizard.w, 0) << stage.error();
    EXPECT_GE(box.x, wizard.x);
    EXPECT_LE(box.x + box.w, wizard.x + wizard.w);
  }
  EXPECT_TRUE(contains(shown, "installer: Package name is Tessaly Server")) << shown;
  // The address with a NUL before its "@" shows redacted, and the lines
  // after it show too.
  EXPECT_TRUE(contains(shown, "installer: audit https://<redacted>@mirror.example/p?ticket=<redacted>"))
      << shown;
  EXPECT_TRUE(contains(shown, "installer: audit-vt https://<redacted>@mirror.example/p?ticket=<redacted>") &&
              contains(shown, "installer: audit-ff https://<redacted>@mirror.example/p?ticket=<redacted>") &&
              contains(shown, "installer: audit-cr https://<redacted>"))
      << shown;
  size_t broken = shown.find("installer: audit-cr https://<redacted>");
  EXPECT_LT(shown.find("@mirror.example/p?ticket=<redacted>", broken), broken + 60) << shown;
  EXPECT_TRUE(stage.secretScan().find(shown).empty()) << shown;
  EXPECT_TRUE(endsWith(shown, "installer: last line, status 3") ||
              endsWith(shown, "installer: last line, status 3\\n"))
      << shown;
  EXPECT_EQ("1\n\n", stage.modal().ask("click messagebox.main.buttons.ok"));
  EXPECT_EQ("1\n\n", stage.ui().readAnswer("click SetupDlg.error.cmdOutBtn"));
  retry();

  // A second round, held at each step, with a package that installs: its
  // download and install pages are new ones beside the retired first ones
  // of the same names, and each is seen on screen.
  for (const std::string& name : held) unlink(stage.outside("/tmp/e2e/srv/release/" + name).c_str());
  std::string file = std::string("/download/file/ploxa.files/") + kServerFile;
  std::string ok = testsupport::readFile(stage.outside("/tmp/e2e/srv/ok" + file));
  ASSERT_FALSE(ok.empty());
  std::ofstream(stage.outside("/tmp/e2e/srv/status3" + file), std::ios::binary | std::ios::trunc) << ok;
  ASSERT_TRUE(stage.click("initial.install"));
  ASSERT_TRUE(waitForProgress("download", "Viewer", 0)) << stage.error();
  show("download");
  stage.release(kViewerFile);
  ASSERT_TRUE(waitForProgress("download", "Server", 0)) << stage.error();
  stage.release(kServerFile);
  ASSERT_TRUE(waitForProgress("install", "Server", 20)) << stage.error();
  show("install");
  stage.release("installer");
  ASSERT_TRUE(stage.waitForPage("signInChoose", 120)) << stage.error();
  show("signInChoose");
}

// An installer fails after more output than the install page keeps: the
// output box opens at once on its last lines, after the line that counts
// what it leaves out, and lies within the screen with its OK button in
// sight.
TEST_P(Road, LongOutputOfAFailedInstallerOpensAtItsEndInABoxWithinTheScreen) {
  ASSERT_NO_FATAL_FAILURE(installToTheErrorPage("longout"));
  EXPECT_EQ(wizardText("tqSetup_install_errorcode_fmt", loc::FormatArgs().addInt(5)),
            stage.text("error.detail"));

  ASSERT_TRUE(stage.ui().send("click SetupDlg.error.cmdOutBtn\n"));
  ASSERT_TRUE(stage.waitUntil([&] { return contains(stage.modal().ask("dialogs"), " messagebox"); },
                              "the output box"));
  std::string shown = stage.dialogText("messagebox", ".msg");
  showRecord("installer output", shown.substr(0, 200) + " ... " +
                                     shown.substr(shown.size() > 200 ? shown.size() - 200 : 0));
  // The first line counts what is not shown, a size in the wizard's language.
  std::string note = wizardText("tqSetup_install_output_dropped_fmt", loc::FormatArgs().addText("909"));
  size_t number = note.find("909");
  ASSERT_NE(std::string::npos, number) << note;
  std::string first = shown.substr(0, shown.find("\\n"));
  EXPECT_TRUE(first.size() > note.size() && first.compare(0, number, note, 0, number) == 0 &&
              endsWith(first, note.substr(number + 3)))
      << first;
  EXPECT_TRUE(endsWith(shown, "installer: last line, status 5") ||
              endsWith(shown, "installer: last line, status 5\\n"))
      << shown.substr(shown.size() > 200 ? shown.size() - 200 : 0);
  // After it, the install page's one tail: whole lines, from a line start,
  // within the box's bound (each "\\n" one byte of the output).
  std::string kept = shown.substr(std::min(shown.size(), first.size() + 2));
  EXPECT_EQ(0u, kept.find("installer: copying payload file ")) << kept.substr(0, 100);
  size_t keptBytes = 0;
  for (size_t at = 0; at < kept.size();) {
    size_t end = std::min(kept.find("\\n", at), kept.size());
    keptBytes += end - at + 1;
    at = end + 2;
  }
  EXPECT_GE(tqSetup::OutputTail::BoxBound, keptBytes);
  EXPECT_LT(tqSetup::OutputTail::BoxBound - 200, keptBytes);
  std::string view = stage.modal().ask("state messagebox.main.frame.info.msg");
  EXPECT_TRUE(contains(view, "\nend 1\n")) << "the last line in sight:\n" << view;

  if (!stage.display().empty()) {
    std::string shot = checkpoint("error-output-long");
    if (GetParam() != "caller") {
      // The whole box on the screen (the capture), its title bar too, and
      // its OK button inside it, drawn.
      e2e::Screenshot image;
      std::string why;
      ASSERT_TRUE(image.load(shot, &why)) << why;
      Stage::Rect box = stage.contentRect("messagebox");
      ASSERT_GT(box.w, 0) << stage.error();
      // Its frame's top-left corner (the title bar's) is "pos".
      std::string boxState = "\n" + stage.modal().ask("state messagebox");
      int frameX = -1, frameY = -1;
      size_t at = boxState.find("\npos ");
      ASSERT_TRUE(at != std::string::npos && sscanf(boxState.c_str() + at, "\npos %d,%d", &frameX, &frameY) == 2)
          << boxState;
      EXPECT_TRUE(frameX >= 0 && frameY >= 0 && box.x + box.w <= image.width &&
                  box.y + box.h <= image.height)
          << "frame at " << frameX << "," << frameY << ", content " << box.x << "," << box.y << " "
          << box.w << "x" << box.h << " on " << image.width << "x" << image.height;
      int x = box.x, y = box.y, w = 0, h = 0;
      for (const char* path : {"main", "main.buttons", "main.buttons.ok"}) {
        std::string state = "\n" + stage.modal().ask(std::string("state messagebox.") + path);
        int px = 0, py = 0;
        size_t pos = state.find("\npos "), size = state.find("\nsize ");
        ASSERT_TRUE(pos != std::string::npos && size != std::string::npos &&
                    sscanf(state.c_str() + pos, "\npos %d,%d", &px, &py) == 2 &&
                    sscanf(state.c_str() + size, "\nsize %d,%d", &w, &h) == 2)
            << path << ":" << state;
        x += px;
        y += py;
      }
      EXPECT_TRUE(w > 0 && h > 0 && x >= box.x && y >= box.y && x + w <= box.x + box.w &&
                  y + h <= box.y + box.h)
          << "OK at " << x << "," << y << " " << w << "x" << h;
      std::set<std::string> colours;
      for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++) colours.insert(image.colour(col, row));
      EXPECT_GT(colours.size(), 2u) << "the OK button drawn";
    }
  }
  EXPECT_EQ("1\n\n", stage.modal().ask("click messagebox.main.buttons.ok"));
  EXPECT_EQ("1\n\n", stage.ui().readAnswer("click SetupDlg.error.cmdOutBtn"));
  retry();
}

TEST_P(Road, MissingServerPackageEndsOnTheErrorPage) {
  ASSERT_NO_FATAL_FAILURE(installToTheErrorPage("nosvr"));
  show("error");
  EXPECT_EQ("HTTP status 404 (Not Found)", stage.text("error.detail"));
  EXPECT_EQ("0", stage.stateField("error.cmdOutBtn", "shown"));
  EXPECT_TRUE(contains(stage.serverLog(), std::string("ploxa.files/") + kServerFile + " 404"))
      << stage.serverLog();
  EXPECT_EQ("", stage.record("installer.argv"));
  retry();
}

// The server's package answers 307 to an address that carries the
// download password and the ticket. A download takes status 200 only: the
// redirect is not followed, and the error page shows its status, the
// diagnosis files on. No file of the stage holds either secret.
TEST_P(Road, ARedirectedDownloadIsNotFollowed) {
  ASSERT_NO_FATAL_FAILURE(installToTheErrorPage("moved", true));
  show("error");
  EXPECT_EQ("HTTP status 307 (Temporary Redirect)", stage.text("error.detail"));
  std::string log = stage.serverLog();
  EXPECT_TRUE(contains(log, std::string("GET /moved/download/file/ploxa.files/") + kServerFile +
                                " 307 ?ticket=<redacted>"))
      << log;
  EXPECT_FALSE(contains(log, "GET /ok/")) << log;
  EXPECT_EQ("", stage.record("installer.argv"));
  retry();
}

// A road that fails printing the stage's planted values, in messages of
// its own and in the stage's; run only as the child of
// FailureMessagesShowNoPlantedSecret, which it tells the values through
// the file TQ_E2E_PLANTED_OUT names.
class FailingRoad : public e2e::StageTest {};

TEST_F(FailingRoad, DISABLED_PrintsItsSecrets) {
  std::string values;
  for (const Stage::Secret& s : stage.planted()) values += s.value + "\n";
  const char* out = getenv("TQ_E2E_PLANTED_OUT");
  ASSERT_TRUE(out && *out);
  testsupport::writeFile(out, values);
  EXPECT_EQ("", values);
  ADD_FAILURE() << "planted: " << values;
  EXPECT_TRUE(stage.waitUntil([] { return false; }, "nothing, with " + values, 0)) << stage.error();
}

TEST_F(FailingRoad, FailureMessagesShowNoPlantedSecret) {
  testsupport::TempDir dir;
  std::string out = testsupport::runCommand(
      "TQ_E2E_PLANTED_OUT=" + dir.file("planted") + " /proc/" + std::to_string(getpid()) +
      "/exe --gtest_also_run_disabled_tests --gtest_filter=FailingRoad.DISABLED_PrintsItsSecrets 2>&1");
  std::string planted = testsupport::readFileIfAny(dir.file("planted"));
  ASSERT_NE("", planted) << out;
  // The child's output as shown here, its values masked all the same.
  std::string shown = out;
  int leaked = 0;
  for (size_t start = 0, lf; (lf = planted.find('\n', start)) != std::string::npos; start = lf + 1) {
    std::string value = planted.substr(start, lf - start);
    for (size_t at = shown.find(value); at != std::string::npos; at = shown.find(value, at), leaked++)
      shown.replace(at, value.size(), "<planted>");
  }
  EXPECT_EQ(0, leaked) << shown;
  EXPECT_TRUE(contains(out, "planted: <the download password>\n<the download's Basic credentials>\n"
                            "<the download ticket>\n"))
      << shown;
  EXPECT_TRUE(contains(out, "waiting for nothing, with <the download password>")) << shown;
  EXPECT_TRUE(contains(out, "[  FAILED  ] FailingRoad.DISABLED_PrintsItsSecrets")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Ui, Road, testing::ValuesIn(e2e::roadBackends()), e2e::backendName);

}  // namespace
