// The end-to-end stage: the real executable as the wizard, run as root in a
// private mount namespace (testsupport/PrivateRoot.h) with its real helper,
// against stand-ins for every peer: the HTTPS download server
// (download_server.py, the test CA, 127.0.0.1), the fake installer, disk
// image tool and opener laid over "/usr/sbin/installer", "/usr/bin/hdiutil"
// and "/usr/bin/open", and a recording fake of the installed server. Tests
// drive the wizard through the automation protocol (MuiCommsClient), every
// step under a deadline. The wizard runs headless or on GNUstep
// (Options::ui), then on an Xvfb that x_session.sh starts inside the
// namespace, where GNUstep's per-user folders and daemons stay too; the
// tests capture the screen at their checkpoints.
//
// Everything lives in one temporary folder outside, which the namespace
// sees as "/tmp/e2e" (the fakes record into "/tmp/e2e/rec"); root's
// configuration, the wizard's private temporary folder, the system logs,
// "/Applications" and "/etc/ploxa" inside are folders of it too, so that
// the test reads them from outside. When the stage goes, every process left
// in the namespace is killed; after a failed test the element tree, the
// logs and the recordings are kept in a folder that the failure names.
//
//   e2e::Stage stage;
//   ASSERT_TRUE(stage.start(e2e::Stage::Options())) << stage.error();
//   ASSERT_TRUE(stage.waitForPage("initial"));
//   ASSERT_TRUE(stage.click("initial.install"));
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/Hex.h"
#include "testsupport/MuiCommsClient.h"
#include "testsupport/PrivateRoot.h"
#include "testsupport/TempDir.h"
#include "tests/e2e/SecretScan.h"
#include "tqcore/base/loc/FormatArgs.h"

namespace e2e {

class Stage {
public:
  struct Options {
    // The download server's folder the wizard downloads from: "ok" (both
    // files, the installer ends with 0), "status3" (the installer ends
    // with 3), "nosvr" (no server package: 404), "moved" (the server's
    // package answers 307 to its place in "ok", an address that carries
    // the download password as user information and the ticket in its
    // query), "longout" (the installer ends with 5 after more output than
    // the install page keeps).
    std::string variant = "ok";
    // Each download sends half its file, then waits for release() of its
    // file name; the installer waits after its first line for
    // release("installer").
    bool hold = false;
    // With hold: the server's package comes but for its last byte once
    // released, and that byte once "<file name>.end" is released. A file
    // above 128 KiB one byte short is a full bar: the download page shows
    // it at 100 % until then.
    bool holdServerTail = false;
    // The wizard runs as the test user ("nobody") with a terminal, and its
    // helper is elevated through sudo; with sudoRule a rule seen only in
    // the namespace lets that user run "<exe> -helper ..." as root without
    // a password.
    bool asUser = false;
    bool sudoRule = true;
    // The user interface: "headless" (TQ_UI=headless, no display),
    // "gnustep" (TQ_UI=gnustep on an Xvfb of the stage's own, started inside
    // the namespace by x_session.sh), or "caller" (tools/run.sh: the
    // caller's DISPLAY and TQ_UI as they are, and the wizard chooses; a
    // display that opens outside but not inside gets an Xvfb of the
    // stage's own instead, said on standard output).
    std::string ui = "headless";
    // The wizard writes its diagnosis files too: every HTTP request in
    // "httpRequests.har" ("-_HttpHarDump=1") and every hosted request and
    // answer with its headers and body in its log ("-_HostedRequestDump=2"),
    // as the hosted request dump writes them (secrets redacted).
    bool diagnosis = false;
    // How long the wizard waits for the browser's sign-in before it offers
    // the choice again ("-_SignInTimeoutSecs"), in seconds; below 0 its
    // own (ten minutes).
    int signInTimeoutSecs = -1;
    // Runs once the stage's folders are made and the download server
    // listens, before the wizard starts: a road puts its own stand-ins in
    // (files through outside(), folders through bind()). False stops
    // start(); what went wrong goes into the error it sets.
    std::function<bool(Stage&, std::string& error)> beforeWizard;
  };

  Stage();
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Empty when the stage can run here (the test key built in, root, mount
  // namespaces, python3), else why not.
  static std::string unavailable();
  // The same for the test user's variant, which also needs sudo and
  // another user than root.
  static std::string userUnavailable();

  // Starts the download server and the wizard and connects both automation
  // connections; false with error() set.
  bool start(const Options& options);
  // What went wrong, with every planted secret masked (masked()).
  std::string error() const { return masked(error_); }

  // The name of the page the wizard shows ("initial", "download", ...), ""
  // when none (or the wizard has gone).
  std::string shownPage();
  // Waits until the page shows (at most seconds); false with error() set.
  bool waitForPage(const std::string& page, int seconds = 60);
  // Polls until done() holds (at most seconds); false with error() set to
  // what.
  bool waitUntil(const std::function<bool()>& done, const std::string& what, int seconds = 60);

  // "state SetupDlg.<path>" (its answer lines without the empty line).
  std::string state(const std::string& path);
  // The value of one line "<key> <value>" of state(path), "" when none.
  std::string stateField(const std::string& path, const std::string& key);
  // The plain text of a text element (its label without markup).
  std::string text(const std::string& path);
  // The plain text of the text element (or output view) of any dialog
  // whose path ends with suffix ("messagebox", ".msg"), read over the
  // second connection; "" when there is none. Line feeds in it show as
  // "\n".
  std::string dialogText(const std::string& dialog, const std::string& suffix);
  // "click SetupDlg.<path>" on the first connection; true when it answered 1.
  bool click(const std::string& path);
  // The element tree of every open dialog, one "path: state" block each.
  std::string dump();
  testsupport::MuiCommsClient& ui() { return ui_; }
  testsupport::MuiCommsClient& modal() { return modal_; }

  // Lets a held download of the file name go on.
  void release(const std::string& fileName);

  // The wizard's exit status, waiting at most seconds; -1 when it did not
  // end. The time it ended is kept (exitTime).
  int waitExit(int seconds = 60);
  std::chrono::steady_clock::time_point exitTime() const { return exitTime_; }

  // The wizard's own processes still running in the namespace (the
  // executable in any mode: wizard, helper, hand-off; and sudo), one
  // "<pid> <command line>" a line, planted secrets masked; "" when none.
  std::string leftovers() const;

  // A file of the stage by its path inside the namespace ("/tmp/e2e/rec/x",
  // "/Applications/...", "/Library/Logs/...", "/tmp/.ploxa-0/...",
  // "/root/.ploxa/...", "/etc/ploxa/...", and for the test user
  // "/tmp/e2e/home/..." and "/tmp/.ploxa-65534/..."): its path outside.
  std::string outside(const std::string& inside) const;
  // Before the wizard starts: source (outside) appears at path inside.
  void bind(const std::string& path, const std::string& source) { root_.bind(path, source); }
  // A recording of the fakes ("installer.argv", ...); "" when missing.
  std::string record(const std::string& name) const;
  // The display the wizard's windows are on (":3"), "" when headless.
  const std::string& display() const { return display_; }
  // Runs an X client (command, a shell command line) on that display from
  // outside, with the stage's authority file; its exit status, -1 when
  // there is no display. Its output goes to output when given.
  int onDisplay(const std::string& command, std::string* output = nullptr) const;
  // "import -window root" of the display into the test's output folder
  // (outputDir) as "<nn>-<name>.png" (of the caller's display, only the
  // wizard's content area: contentRect), once two captures in a row agree
  // (at most about three seconds); the file's path, "" (with error() set)
  // when there is no display or the capture failed.
  std::string screenshot(const std::string& name);
  // Where the test's screenshots go, with a copy of the wizard's log when
  // the stage ends: $TQ_TEST_OUTPUT_DIR (else the build's test_output)
  // "/e2e/<suite>.<test>".
  static std::string outputDir();
  // A dialog's content area on the screen, in pixels: the window's frame
  // (the X window at the dialog's "pos") less its title and borders, which
  // leave the content "size" that "state" reports. Empty (w = 0) with
  // error() set when it is not found.
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  Rect contentRect(const std::string& dialog);

  // The wizard's log file (helper records included).
  std::string wizardLog() const;
  // Every log file of the stage (path outside and content).
  std::vector<std::pair<std::string, std::string>> logFiles() const;
  // The download server's request lines.
  std::string serverLog() const;
  // What the wizard wrote on standard error.
  std::string wizardStderr() const;

  // A value that no file of the stage may hold, by what it is ("the
  // download password"); home, when given, is the one file (by its path
  // inside) that holds it by design, as the server's configuration holds
  // its password's hash. Planting a value again changes its home.
  struct Secret {
    std::string name, value, home;
  };
  void plant(const std::string& name, const std::string& value, const std::string& home = "");
  // The stage plants the download password, the base64 of "e2e:<password>"
  // (what a Basic "Authorization" header carries) and the ticket, which
  // its download addresses carry, and the passwords and tickets of the
  // addresses the fake installer prints; the roads plant their own.
  const std::vector<Secret>& planted() const { return planted_; }
  // The search for every planted secret in every form (see secretsInFiles),
  // for a text that lies outside the stage's folders.
  SecretScan secretScan() const;
  // text with each planted value of every stage alive as "<name>":
  // failure messages print no secret.
  static std::string masked(std::string text);
  // Each planted secret that a file of the stage holds outside its home, in
  // any form SecretScan finds (ignoring case: itself, in Base64 or in Basic
  // credentials of the user "e2e"; whole or by a piece of 12 characters, so
  // that a value of 24 characters and more shows by either half): "<path
  // outside> holds <name> (<form>, at byte <n>)", never the value. A
  // secret's home may hold it in any form. Every regular file in the stage's
  // folders is read, whatever its name: the logs, the wizard's standard
  // output and error, the stand-ins' records, the diagnosis files, root's
  // and the user's configuration, the private temporary folders. What
  // only the wizard's namespace holds (its "/tmp", root's home, "/Library"
  // and "/Volumes", the stage's folders bound into them left out) is first
  // copied into the stage's folder "namespace" and searched there too.
  std::vector<std::string> secretsInFiles() const;

  // Keeps the element tree, logs and recordings for a failed test under
  // TQ_E2E_KEEP_DIR (or the build's e2e-failures folder) in a folder named
  // after the test; answers that folder.
  std::string keep(const std::string& testName);

private:
  bool prepare(const Options& options);
  bool prepareUser(const Options& options);
  bool startServer();
  bool startWizard(const Options& options);
  bool connect();
  bool startDisplay(const Options& options, std::vector<std::string>& program);
  bool callerDisplayReachable();
  void killNamespace();
  // False with why set when the copy failed.
  bool copyNamespaceFiles(std::string& why) const;
  std::vector<pid_t> pidsInside() const;
  std::string namesInside() const;
  std::string troubleSeen() const;

  // In "/tmp" whatever TMPDIR says: the test user connects to the
  // wizard's socket in it from outside, which takes a path every user can
  // pass and short enough for a socket address.
  testsupport::TempDir dir_{"/tmp"};
  testsupport::PrivateRoot root_;
  testsupport::ChildProcess server_;
  testsupport::MuiCommsClient ui_, modal_;
  int port_ = 0;
  bool asUser_ = false;
  int terminal_ = -1;
  pid_t wizard_ = -1;
  int exitStatus_ = -1;
  // Where the wizard's windows go: nowhere (headless), the stage's own
  // Xvfb, the caller's display, or wherever the caller's environment
  // (passed on as it is) lets the wizard choose, which has no display here.
  enum DisplayKind { NoDisplay, OwnDisplay, CallerDisplay, CallerPassedOn };
  DisplayKind displayKind_ = NoDisplay;
  std::string display_;
  int shots_ = 0;
  std::chrono::steady_clock::time_point exitTime_;
  // The wizard's mount namespace, held open so that its number is not
  // given to a namespace of another test while this stage may still look
  // for (and kill) the processes in it.
  std::string namespaceId_;
  int namespaceFd_ = -1;
  std::string error_;
  std::string downloadPassword_ = testsupport::randomSecret("pw-");
  std::string downloadTicket_ = testsupport::randomSecret("tkt-");
  std::string installerPassword_ = testsupport::randomSecret("pw-");
  std::string installerTicket_ = testsupport::randomSecret("tkt-");
  std::string nulPassword_ = testsupport::randomSecret("pw-");
  std::string nulTicket_ = testsupport::randomSecret("tkt-");
  std::string headPassword_ = testsupport::randomSecret("pw-");
  std::string tailPassword_ = testsupport::randomSecret("pw-");
  std::string tailTicket_ = testsupport::randomSecret("tkt-");
  // The addresses broken by "\v", "\f" and "\r" before their "@".
  std::string vtPassword_ = testsupport::randomSecret("pw-");
  std::string vtTicket_ = testsupport::randomSecret("tkt-");
  std::string ffPassword_ = testsupport::randomSecret("pw-");
  std::string ffTicket_ = testsupport::randomSecret("tkt-");
  std::string crPassword_ = testsupport::randomSecret("pw-");
  std::string crTicket_ = testsupport::randomSecret("tkt-");
  // The addresses broken by a line feed right after their "@" and before
  // their "?".
  std::string atLfPassword_ = testsupport::randomSecret("pw-");
  std::string atLfTicket_ = testsupport::randomSecret("tkt-");
  std::string pathLfPassword_ = testsupport::randomSecret("pw-");
  std::string pathLfTicket_ = testsupport::randomSecret("tkt-");
  // The query items a line feed right after a "?", an "&" and a "#" leaves
  // at the next line's start.
  std::string queryLfTicket_ = testsupport::randomSecret("tkt-");
  std::string queryLfState_ = testsupport::randomSecret("st-");
  std::string ampLfTicket_ = testsupport::randomSecret("tkt-");
  std::string ampLfState_ = testsupport::randomSecret("st-");
  std::string hashLfToken_ = testsupport::randomSecret("tok-");
  std::vector<Secret> planted_;
};

// The standard Base64 of text (with padding), as a Basic "Authorization"
// header carries "<user>:<password>".
std::string base64(const std::string& text);

// The raw message keys in an element dump (Stage::dump): each word of a
// text that has the shape of a catalogue's key, a catalogue's prefix, "_"
// and more ("tqSetup_launch", "ui_button_ok"), in the order met. The
// elements' paths are not texts and are skipped.
std::vector<std::string> rawCatalogueKeys(const std::string& dump);

// A snapshot of the machine's own paths that the stage covers
// ("/Applications", "/Volumes", "/Library", "/etc/ploxa", the three tools,
// sudo's rules and state):
// whether each exists, its inode, size and times. Equal snapshots mean
// that nothing outside the namespace changed.
std::string hostSnapshot();

// A capture of the screen (a PNG file): pixels by their place, top-down.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // False with why set when the file cannot be read.
  bool load(const std::string& path, std::string* why);
  // "#rrggbb" of the pixel at (x, y), "" outside.
  std::string colour(int x, int y) const;
};

// The user interfaces the roads run on: "headless" and "gnustep"; under
// TQ_E2E_UI=caller (tools/run.sh) only "caller".
std::vector<std::string> roadBackends();
// The parameter's name in test names.
std::string backendName(const testing::TestParamInfo<std::string>& info);

// The fixture of a road: skips where the stage cannot run (fails instead
// under TQ_E2E_REQUIRED, as tools/run.sh must not pass by skipping), and
// after the test checks that no file of the stage holds a planted secret
// (Stage::secretsInFiles) and that nothing outside changed, and keeps the
// stage of a failed test. Its failure messages are printed with the
// planted secrets masked (Stage::masked). A fixture's own SetUp and
// TearDown call these first (SetUp) and last (TearDown).
class StageTest : public testing::TestWithParam<std::string> {
protected:
  void SetUp() override;
  void TearDown() override;

  // Stage options on the parameter's user interface.
  Stage::Options options() const;

  // With TQ_E2E_SHOW set (tools/run.sh), each page and what the stand-ins
  // saw are printed as the road goes, planted secrets masked.
  static bool showing();
  // The page shown, with the text, choice or value of each element; checks
  // that no element of any dialog shows a raw catalogue key and that
  // "checklayout" reports nothing: every element fits the room its layout
  // gives it and lies inside the window, every button holds its label.
  void show(const std::string& page);
  void showRecord(const std::string& what, std::string text);
  // The page's bar in percent ("listitems" answers "49%"), -1 when unknown.
  int progress(const std::string& page);
  // On a display: a screenshot named after the checkpoint (show calls it
  // for every page); "" headless.
  std::string checkpoint(const std::string& name);

  // Checks of a capture on a display (shot, a checkpoint's file). The
  // banner's area is not blank: it shows more than its background.
  void expectBanner(const std::string& shot);
  // The banner's blue, "#288cf4", reaches both edges of the content area
  // in its top and bottom rows, whatever the window's width: no strip of
  // the page's background beside it.
  void expectBannerSpans(const std::string& shot);
  // The window stands where it was put at the start, centred on the
  // screen across, whatever its width: its content area leaves as much of
  // the screen on its left as on its right (one pixel either way). Only on
  // the stage's own display, whose capture is the whole screen.
  void expectCentredAcross(const std::string& shot);
  // The blue coloured button at blueButton and the white one at its right,
  // whose border is the same blue, stand balanced in the window: as far
  // from the content area's left edge as from its right (a pixel either
  // way), and at least margin pixels.
  void expectButtonsBalanced(const std::string& shot, const std::string& blueButton, int margin);
  // The dark vertical divider between the blue coloured button at
  // blueButton and the white one at its right stands under the middle of
  // the heading (the text at heading, the first text below the banner),
  // as a user sees them: the middle of the divider's pixels within two
  // pixels of the middle of the heading's.
  void expectDividerUnderHeading(const std::string& shot, const std::string& heading,
                                 const std::string& blueButton);
  // The window is width pixels wide (tolerance either way) as the capture
  // shows it: the run of the banner's blue along its bottom row through
  // the middle of the content area.
  void expectWindowWidth(const std::string& shot, int width, int tolerance);
  // The heading (the text at heading, the first text below the banner)
  // keeps margin pixels from the content area's edges, and its lines are
  // balanced: none less than half as wide as the widest, so that no word
  // stands alone on the last.
  void expectHeadingWithinMargins(const std::string& shot, const std::string& heading, int margin);
  // The blue coloured button at path ("initial.install") shows the blue of
  // its background image, "#288cf4", in its middle, with white text pixels
  // inside.
  void expectBlueButton(const std::string& shot, const std::string& path);
  // The radio buttons first and second (paths), children of the parent of
  // the blue coloured button at button, one selected: their indicators
  // (the square at the left of each) differ in a good part of their pixels.
  void expectRadiosDiffer(const std::string& shot, const std::string& button,
                          const std::string& first, const std::string& second);
  // The check boxes and radio buttons at paths, children of the parent of
  // the blue coloured button at button, show their whole indicator inside
  // their element, at its left end: as wide as it is tall, an unticked or
  // unselected one a closed outline around white.
  void expectIndicatorsWhole(const std::string& shot, const std::string& button,
                             const std::vector<std::string>& paths);
  // The titles of the check boxes and radio buttons at paths, children of
  // the parent of the blue coloured button at button, leave no word alone
  // on a last line, as a user sees them: right of each one's indicator,
  // every line of a title that wraps at least half as wide as its widest.
  void expectCheckTitlesEven(const std::string& shot, const std::string& button,
                             const std::vector<std::string>& paths);
  // An error message in an information frame shows whole inside the
  // window, as a user sees it: the frame's pale background lies within the
  // content area below the banner with its border below it, holds the red
  // error icon, and keeps clear of the blue coloured button at button.
  void expectErrorFrameShown(const std::string& shot, const std::string& button);
  // Reads the capture and the wizard's content area in it; false (a
  // failure added) when either cannot be had.
  bool loadShot(const std::string& shot, Screenshot& image, Stage::Rect& area);
  // Where the parent of the blue coloured button at button has its origin
  // in the capture image (of the file shot, content area): the button's
  // place on the screen less its place in the parent. A fatal failure when
  // it is not found.
  void buttonParentOrigin(const std::string& shot, const Screenshot& image, const Stage::Rect& area,
                          const std::string& button, int* originX, int* originY);
  // The height in pixels of the banner above the pages (below it the pages
  // show), 0 when unknown.
  int bannerHeight();

  // The text of a message key ("tqSetup_launch") as the wizard shows it:
  // looked up in the languages it chose (its log line "Locales ..."), with
  // its directives expanded from args. A wizard that logged no languages
  // fails the test. wizardText("tqSetup_install_errorcode_fmt",
  // loc::FormatArgs().addInt(3)) gives "Fehlercode: 3" in German.
  std::string wizardText(const char* key, const loc::FormatArgs& args = loc::FormatArgs());
  // The language the wizard shows ("de" of its first locale "de_DE"), ""
  // when it logged none.
  std::string wizardLanguage();

  Stage stage;
  std::string hostBefore;
  bool toldBackend = false;
};

}  // namespace e2e
