// The wizard controller on the headless back-end: the page flow driven
// through its operations and buttons, with packages of the test's own (each
// step answered from the loop, as real ones are) and a helper of the test's
// own at the other end of a socket pair; pages and packages replaced from
// inside their own callbacks; the exit timer; the window size.
#include "libs/tqSetup/SetupDlg.h"

#include <gtest/gtest.h>
#include <CoreServices/LaunchServices.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <CoreServices/LaunchServices.h>
#include "Security/AuthorizationStandIn.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "libs/adminhelper/SystemNames.h"
#include "libs/hosted/BedValue.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hosted/testdata/HostedFixture.h"
#include "libs/hostedremoteaccess/CapsClient.h"
#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/tqSetup/ChoosePkgPage.h"
#include "libs/tqSetup/DownloadPage.h"
#include "libs/tqSetup/ErrorBox.h"
#include "libs/tqSetup/ErrorPage.h"
#include "libs/tqSetup/InitialPage.h"
#include "libs/tqSetup/InstallPage.h"
#include "libs/tqSetup/OutputTail.h"
#include "libs/tqSetup/Pkg.h"
#include "libs/tqSetup/SettingsPage.h"
#include "libs/tqSetup/SetupShared.h"
#include "libs/tqSetup/SignInChoosePage.h"
#include "libs/tqSetup/SignInUri.h"
#include "libs/tqSetup/SigningInPage.h"
#include "libs/tqSetup/WorkDirs.h"
#include "testsupport/FreshProcess.h"
#include "testsupport/Hex.h"
#include "testsupport/HostedService.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MuiCommsClient.h"
#include "testsupport/RunTests.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestFeaturesKey.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/loc/CountTexts.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/base/plat/LogTextFilter.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/tqutil/StorePath.h"
#include "tqcore/uilibs/mui/InfoFrame.h"
#include "tqcore/uilibs/mui/MuAboutDialog.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"
#include "tqcore/uilibs/mui/MuPager.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/MuiCommands.h"
#include "tqcore/uilibs/mui/MuiComms.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"
#include "tqcore/uilibs/muimisc/ClearTextPassword.h"
#include "tqcore/uilibs/ui/MenuBar.h"

namespace tqSetup {
namespace {

namespace proto = helperProtocol;

// The program's own temporary, configuration and resource directories.
struct ProgramDirs : ::testing::Environment {
  void SetUp() override {
    os::AppInfo::set("ploxaconnectsetup", "Tessaly",
                     ("tqsetup-dlg-" + std::to_string(getpid())).c_str(), nullptr, nullptr);
    home.reset(new testsupport::TempDir());
    setenv("HOME", home->path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home->file("xdg").c_str(), 1);
    plat::mkDir(home->file("config").c_str());
    os::AppInfo::setUserConfigDir(home->file("config").c_str());
    plat::mkDir(home->file("res").c_str());
    testsupport::writeFile(home->file("res/cacerts.pem"),
                           testsupport::readFile(testsupport::testPkiFile("root.crt")));
    plat::setResourceDir(home->file("res").c_str());
    hostedConfig = hosted::test::makeHostedConfig(hosted::test::HostedConfigFields());
    // A test's fresh process (TQ_IN_FRESH_PROCESS) ends with exit, which
    // runs no environment's TearDown: it removes its folders then.
    static ProgramDirs* self = this;
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) std::atexit([] { self->TearDown(); });
  }
  void TearDown() override {
    hostedConfig.reset();
    plat::tryRmDir(os::getTempDir().str(), true);
    home.reset();
  }
  std::unique_ptr<testsupport::TempDir> home;
};
ProgramDirs* dirs =
    static_cast<ProgramDirs*>(::testing::AddGlobalTestEnvironment(new ProgramDirs));

// How the packages of one case behave, and what they did.
struct Script {
  std::string downloadError;  // of the viewer; empty: success
  bool needsHelper = true;
  bool errorFromCallback = false;  // the viewer's download calls showError itself
  std::string launchError;    // of the viewer
  std::string tokenError;
  std::vector<std::string> launches;
  int touchedAfterCallback = 0;
  SetupDlg* dlg = nullptr;
};

// A package whose download and token steps answer from a 0 ms timer, and
// whose installation runs "fake-install <name>" through the helper.
class FakePkg : public Pkg, public plat::Timer::Callback {
public:
  FakePkg(Script* script, bool viewer, AdminHelperClient* helper, http::HttpClient* http)
      : Pkg(helper, http, "", viewer ? "Viewer" : "Server"), script_(script), viewer_(viewer),
        timer_(this) {
    needsHelper_ = script->needsHelper;
  }
  void startDownload(DownloadCallback* cb) override {
    downloadCb_ = cb;
    step_ = Step::Download;
    timer_.start(0);
  }
  void getToken(ApplyTokenCallback* cb, hostedremoteaccess::CapsClient*,
                const std::map<std::string, std::string>&) override {
    applyTokenCb_ = cb;
    step_ = Step::Token;
    timer_.start(0);
  }
  void launch() override {
    if (viewer_ && !script_->launchError.empty()) throw plat::Exception(script_->launchError.c_str());
    script_->launches.push_back(name());
  }
  bool handleTimeout(plat::Timer*) override {
    if (step_ == Step::Token) {
      applyTokenCb_->applyTokenDone(this, plat::Exception(script_->tokenError.c_str()));
      return false;
    }
    bool failing = viewer_ && !script_->downloadError.empty();
    if (viewer_ && script_->errorFromCallback) {
      script_->dlg->showError("dropped from its callback");
      // Still alive here: this package went to the retired list.
      script_->touchedAfterCallback++;
      step_ = Step::None;
    }
    downloadCb_->downloadProgress(this, 1, 2);
    downloadCb_->downloadDone(this, plat::Exception(failing ? script_->downloadError.c_str() : nullptr));
    return false;
  }

protected:
  void applyToken() override {}
  void runInstall() override { helperClient_->runCmd({"fake-install", name()}, this); }

private:
  enum class Step { None, Download, Token };
  Script* script_;
  bool viewer_;
  plat::Timer timer_;
  Step step_ = Step::None;
};

// The helper's end of the pipe: answers "RunCmd" with output and a status.
struct FakeHelper : io::MsgIpc::Callback, io::MsgIpc::Reader {
  void closed(io::MsgIpc&) override {}
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc& ipc) override {
    names.push_back(name);
    if (std::string(name) == proto::SvrSettings) {
      settings.push_back(proto::readSvrSettings(body));
      plat::Exception error(settingsError.c_str());
      rdr::OutStreamV4& out = ipc.writeMsg(proto::SvrSettingsResult);
      proto::writeSvrSettingsResult(out, settingsError.empty() ? nullptr : &error);
      out.endMsg(true);
      return true;
    }
    if (std::string(name) == proto::GetCapsFeatures) {
      rdr::OutStreamV4& out = ipc.writeMsg(proto::GetCapsFeaturesResult);
      proto::writeGetCapsFeaturesResult(out, nullptr, {"SYSTEM_AUTH"});
      out.endMsg(true);
      return true;
    }
    if (std::string(name) != proto::RunCmd) return true;
    commands.push_back(proto::readRunCmd(body));
    if (!output.empty()) {
      rdr::OutStreamV4& o = ipc.writeMsg(proto::RunCmdOutput);
      proto::writeRunCmdOutput(o, output.data(), output.size());
      o.endMsg(true);
    }
    if (hold) return true;
    rdr::OutStreamV4& out = ipc.writeMsg(proto::RunCmdResult);
    proto::writeRunCmdResult(out, status);
    out.endMsg(true);
    return true;
  }
  int status = 0;
  bool hold = false;  // leaves commands running (after their output)
  std::string output = "out\n";
  std::string settingsError;  // the answer to "SvrSettings"; empty: success
  std::vector<std::map<std::string, std::string>> settings;
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> commands;
};

// The desktop's URL opener replaced by a script that appends each URL it
// gets, one per line, to a file.
class RecordingOpener {
public:
  RecordingOpener() : record_(dir_.file("record")) {
    std::string script = dir_.file("opener");
    testsupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record_ + "'\n");
    chmod(script.c_str(), 0700);
    LSSetURLOpenerProgram(script.c_str());
  }
  ~RecordingOpener() { LSSetURLOpenerProgram("xdg-open"); }
  std::vector<std::string> urls() const {
    std::vector<std::string> lines;
    struct stat st;
    if (stat(record_.c_str(), &st) != 0) return lines;
    std::string text = testsupport::readFile(record_);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

private:
  testsupport::TempDir dir_;
  std::string record_;
};

// Runs the main run loop until done() or 20 s.
bool pumpUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < end)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  return done();
}
void pumpFor(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
}

std::string pageName(const SetupDlg& dlg) {
  Page* page = dlg.shownPage();
  return page ? page->layout()->getId() : "";
}

// Presses the button at path below the shown page's layout.
void click(SetupDlg& dlg, const char* path) {
  Page* page = dlg.shownPage();
  ASSERT_TRUE(page);
  mui::MuElement* element = page->layout()->findByPath(path);
  ASSERT_TRUE(element) << path;
  EXPECT_EQ(1, element->performCommand("click", nullptr)) << path;
}

class SetupDlgTest : public ::testing::Test {
public:
  SetupDlgTest() { fresh(); }
  ~SetupDlgTest() override { clear(); }

  // A new controller, helper and script; settings and credentials back to
  // their defaults.
  void fresh() {
    clear();
    AuthorizationStandInSetConsent(kAuthorizationStandInGrant);
    helper_.reset(new FakeHelper());
    helperIpc_.reset(new io::MsgIpc(helper_.get(), "helper"));
    script_ = Script();
    dlg_.reset(new SetupDlg());
    script_.dlg = dlg_.get();
    dlg_->setPkgMaker([this](bool viewer, AdminHelperClient* helper, http::HttpClient* http) {
      return new FakePkg(&script_, viewer, helper, http);
    });
    dlg_->start();
    plat::Configuration::global().set("_SignInUri", "https://portal.test", 100);
  }
  void clear() {
    dlg_.reset();
    helperIpc_.reset();
    plat::Configuration::global().set("_ForceSignInAvailable", "0", 100);
    hostedremoteaccess::CredentialsStore(&hostedremoteaccess::productStore("ploxaviewer"), false)
        .remove();
    pumpFor(20);
  }
  // The helper at the other end of a socket pair, as if launched.
  void connectHelper(bool haveCloudCredsSvr = false) {
    for (const char* name : {proto::RunCmd, proto::RunCmdCancel, proto::GetCapsFeatures,
                             proto::SvrSettings})
      helperIpc_->addReader(name, helper_.get());
    int fds[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
    helperIpc_->accept(new io::FdIo(fds[1]));
    io::IoPtr io(new io::FdIo(fds[0]));
    dlg_->helperClient().launched(io);
    rdr::OutStreamV4& out = helperIpc_->writeMsg(proto::HaveCloudCredsSvr);
    proto::writeHaveCloudCredsSvr(out, haveCloudCredsSvr);
    out.endMsg(true);
    // A round trip: the flag has arrived when the reply has.
    helper_->names.clear();
    dlg_->helperClient().getCapsFeatures(&features_);
    ASSERT_TRUE(pumpUntil([&] { return !helper_->names.empty(); }));
    pumpFor(20);
  }
  bool reach(const std::string& page) {
    return pumpUntil([&] { return pageName(*dlg_) == page; });
  }
  std::string errorText() const {
    return dlg_->errorPage() ? dlg_->errorPage()->errorText() : "<no error page>";
  }

  struct NoFeatures : AdminHelperClient::GetCapsFeaturesCallback {
    void capsFeaturesResult(const plat::Exception&, const std::set<std::string>&) override {}
  } features_;
  RecordingOpener opener_;
  loc::LocaleSetter english_{"en"};
  mui::test::PpmmSetting ppmm_{4};
  mui::test::HeadlessToolkit toolkit_;
  os::AppLoop loop_;
  std::unique_ptr<FakeHelper> helper_;
  std::unique_ptr<io::MsgIpc> helperIpc_;
  Script script_;
  std::unique_ptr<SetupDlg> dlg_;
};

TEST_F(SetupDlgTest, InstallRoadEndsOnThePageTheTableSays) {
  struct Case {
    const char* name;
    bool viewer, server;
    std::function<void(SetupDlgTest&)> before;
    const char* page;
    const char* error;
    size_t installs;
  };
  const Case cases[] = {
      {"download fails", true, true, [](SetupDlgTest& t) { t.script_.downloadError = "No route"; },
       "error", "No route", 0},
      {"both installed", true, true, nullptr, "signInChoose", nullptr, 2},
      {"viewer only", true, false, nullptr, "simpleLaunch", nullptr, 1},
      {"server only", false, true, nullptr, "simpleLaunch", nullptr, 1},
      {"server only, forced", false, true,
       [](SetupDlgTest&) { plat::Configuration::global().set("_ForceSignInAvailable", "1", 100); },
       "signInChoose", nullptr, 1},
      {"viewer has credentials", true, true,
       [](SetupDlgTest&) {
         hostedremoteaccess::CredentialsStore(&hostedremoteaccess::productStore("ploxaviewer"),
                                              false)
             .write(hosted::BedMap());
       },
       "simpleLaunch", nullptr, 2},
      {"installer fails", true, true, [](SetupDlgTest& t) { t.helper_->status = 3; }, "error",
       "Error code: 3", 1},
      {"no helper needed", true, true, [](SetupDlgTest& t) { t.script_.needsHelper = false; },
       "signInChoose", nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    if (c.before) c.before(*this);
    connectHelper(false);
    helper_->names.clear();
    dlg_->install(c.viewer, c.server);
    EXPECT_EQ("download", pageName(*dlg_));
    ASSERT_TRUE(reach(c.page)) << pageName(*dlg_) << " " << errorText();
    if (c.error) {
      EXPECT_EQ(c.error, errorText());
    }
    EXPECT_EQ(c.installs, helper_->commands.size());
    if (c.installs && c.error) {
      EXPECT_EQ("out\n", dlg_->errorPage()->commandOutput());
    }
  }
}

TEST_F(SetupDlgTest, ServerWithCloudCredentialsGetsNoSignInChoice) {
  connectHelper(true);
  dlg_->installAll();
  ASSERT_TRUE(reach("simpleLaunch")) << pageName(*dlg_);
}

TEST_F(SetupDlgTest, ChoosingPackagesAndGoingBack) {
  InitialPage* initial = dlg_->initialPage();
  click(*dlg_, "choosePkg");
  ASSERT_EQ("choosePkg", pageName(*dlg_));
  click(*dlg_, "back");
  EXPECT_EQ(initial, dlg_->shownPage());

  // A page made again gets a new layout; the old one stays in the pager,
  // hidden.
  mui::MuElement* oldLayout = dlg_->choosePkgPage()->layout();
  int layouts = dlg_->pager()->getChildCount();
  click(*dlg_, "choosePkg");
  ChoosePkgPage* choose = dlg_->choosePkgPage();
  EXPECT_NE(oldLayout, choose->layout());
  EXPECT_EQ(layouts + 1, dlg_->pager()->getChildCount());
  EXPECT_FALSE(oldLayout->isVisible());
  choose->serverCheck()->setState(false);
  choose->serverCheck()->notifyObservers(choose->serverCheck(), mui::NotifyChanged);
  connectHelper();
  click(*dlg_, "install");
  ASSERT_TRUE(reach("simpleLaunch"));
  ASSERT_EQ(1u, helper_->commands.size());
  EXPECT_EQ((std::vector<std::string>{"fake-install", "Viewer"}), helper_->commands[0]);
}

TEST_F(SetupDlgTest, RetryShowsTheSameInitialPageAndRemovesTheInstallerDirectory) {
  InitialPage* initial = dlg_->initialPage();
  std::string dir = downloadDir().str();
  testsupport::writeFile(dir + "/leftover", "x");
  script_.downloadError = "boom";
  click(*dlg_, "install");
  ASSERT_TRUE(reach("error"));
  click(*dlg_, "retry");
  EXPECT_EQ(initial, dlg_->shownPage());
  EXPECT_FALSE(plat::isDir(installerDir().str()));
  // The next run makes the same per-run directory again.
  EXPECT_EQ(dir, std::string(downloadDir().str()));
}

TEST_F(SetupDlgTest, DownloadCancelledAndInstallCancelled) {
  connectHelper();
  dlg_->installAll();
  click(*dlg_, "cancel");
  EXPECT_EQ("error", pageName(*dlg_));
  EXPECT_EQ("Download cancelled", errorText());
  EXPECT_TRUE(dlg_->packages().empty());

  // The install page's cancel, from inside its own notification, while the
  // helper runs the command: the command is cancelled too.
  click(*dlg_, "retry");
  helper_->hold = true;
  dlg_->installAll();
  ASSERT_TRUE(pumpUntil([&] { return !helper_->commands.empty(); }));
  EXPECT_FALSE(dlg_->canClose(dlg_->dialog()));
  EXPECT_FALSE(dlg_->dialog()->close());
  click(*dlg_, "cancel");
  EXPECT_EQ("error", pageName(*dlg_));
  EXPECT_EQ("Installation cancelled", errorText());
  EXPECT_FALSE(dlg_->installPage());
  ASSERT_TRUE(pumpUntil([&] { return helper_->names.back() == proto::RunCmdCancel; }));
  EXPECT_TRUE(dlg_->canClose(dlg_->dialog()));
}

// The automation server's answer to "state <path>" has line.
bool stateHas(const std::string& path, const std::string& line) {
  return mui::runMuiCommand("state " + path).find(line + "\n") != std::string::npos;
}

std::string installImage(SetupDlg& dlg) {
  mui::MuElement* install = dlg.choosePkgPage()->layout()->findByPath("install");
  return static_cast<mui::MuButtonHeadless*>(install)->getImageName(0);
}

TEST_F(SetupDlgTest, PackageChoiceThroughAutomation) {
  InitialPage* initial = dlg_->initialPage();
  ASSERT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.initial.choosePkg"));
  ASSERT_EQ("choosePkg", pageName(*dlg_));
  EXPECT_TRUE(stateHas("SetupDlg.choosePkg.vwr.chk", "value 1"));
  EXPECT_TRUE(stateHas("SetupDlg.choosePkg.svr.chk", "value 1"));
  EXPECT_STREQ("ploxaviewer", static_cast<mui::MuImage*>(
                                  dlg_->choosePkgPage()->layout()->findByPath("vwr.img"))
                                  ->getImageName());
  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.choosePkg.vwr.chk 0"));
  EXPECT_TRUE(stateHas("SetupDlg.choosePkg.install", "enabled 1"));
  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.choosePkg.svr.chk 0"));
  EXPECT_TRUE(stateHas("SetupDlg.choosePkg.install", "enabled 0"));
  EXPECT_EQ("graybtnbg", installImage(*dlg_));
  // A disabled button cannot be pressed.
  EXPECT_EQ("0\n\n", mui::runMuiCommand("click SetupDlg.choosePkg.install"));
  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.choosePkg.vwr.chk 1"));
  EXPECT_TRUE(stateHas("SetupDlg.choosePkg.install", "enabled 1"));
  EXPECT_EQ("bluebtnbg", installImage(*dlg_));

  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.choosePkg.back"));
  EXPECT_EQ(initial, dlg_->shownPage());
  // The page comes anew; the old one's layout of the same name stays in the
  // pager, hidden, and is the one a path finds: the new one is driven
  // directly.
  ASSERT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.initial.choosePkg"));
  mui::MuElement* serverCheck = dlg_->choosePkgPage()->layout()->findByPath("svr.chk");
  ASSERT_TRUE(serverCheck);
  EXPECT_EQ(1, serverCheck->performCommand("click", "0"));
  connectHelper();
  click(*dlg_, "install");
  ASSERT_EQ(1u, dlg_->packages().size());
  EXPECT_EQ("Viewer", dlg_->packages()[0]->name());
  ASSERT_TRUE(reach("simpleLaunch"));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"fake-install", "Viewer"}}), helper_->commands);
}

TEST_F(SetupDlgTest, BarValuesOfDownloadAndInstall) {
  connectHelper();
  helper_->hold = true;
  helper_->output.clear();
  dlg_->installAll();
  DownloadPage* download = dlg_->downloadPage();
  ASSERT_TRUE(download);
  const int64_t GiB = int64_t(1) << 30;
  struct DownloadCase {
    int64_t done, total;
    int bar;
  };
  for (const DownloadCase& c : {DownloadCase{5, 0, 0}, DownloadCase{GiB, GiB, 65535},
                                DownloadCase{GiB / 2, GiB, 32768}, DownloadCase{100, -1, 0},
                                DownloadCase{64 * 1024, 128 * 1024, 32768},
                                DownloadCase{2 * GiB, GiB, 65535}, DownloadCase{1, 3, 21845}}) {
    SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
    download->downloadProgress(nullptr, c.done, c.total);
    EXPECT_EQ(c.bar, download->progress());
  }
  EXPECT_TRUE(stateHas("SetupDlg.download.text", "element Text"));
  EXPECT_NE(std::string::npos,
            mui::runMuiCommand("state SetupDlg.download.text").find("Downloading Viewer..."));

  ASSERT_TRUE(pumpUntil([&] { return !helper_->commands.empty(); }));
  InstallPage* install = dlg_->installPage();
  ASSERT_TRUE(install);
  EXPECT_EQ(6553, install->progress());
  struct InstallCase {
    size_t more;
    int bar;
  };
  std::string bytes(1000, 'x');
  for (const InstallCase& c : {InstallCase{0, 6553}, InstallCase{49, 35453}, InstallCase{1, 36044},
                               InstallCase{950, 64060}}) {
    SCOPED_TRACE(c.more);
    install->installOutput(nullptr, c.more, bytes.data());
    EXPECT_EQ(c.bar, install->progress());
  }
  for (int64_t count : {int64_t(1000), GiB, int64_t(1) << 62})
    EXPECT_GT(65535, InstallPage::barValue(count)) << count;
  EXPECT_EQ(65534, InstallPage::barValue(int64_t(1) << 62));
}

// Presses OK on the message box from the loop and notes what it showed.
struct OutputBoxReader : plat::Timer::Callback {
  explicit OutputBoxReader(SetupDlg* dlg) : dlg(dlg) { timer.start(1); }
  bool handleTimeout(plat::Timer*) override {
    mui::MuMessageBox* box = dlg->errorPage()->outputBox();
    if (box) {
      size = box->getDialog()->getSize();
      title = static_cast<mui::MuDialogHeadless*>(box->getDialog())->getTitle();
      text = box->getOutputView()->getLabel();
      state = box->getOutputView()->getStateText().str();
    }
    clicked = mui::runMuiCommand("click messagebox.main.buttons.ok");
    return false;
  }
  SetupDlg* dlg;
  mui::Size size;
  std::string title, text, state, clicked;
  plat::Timer timer{this};
};

TEST_F(SetupDlgTest, CancelledInstallShowsItsOutputAsPlainText) {
  connectHelper();
  helper_->hold = true;
  helper_->output = "<b>step 1</b> & done\nstep" + std::string(1, '\0') + " 2\nlast line, status 3\n";
  dlg_->installAll();
  ASSERT_TRUE(pumpUntil([&] { return dlg_->installPage() && dlg_->installPage()->progress() > 6553; }));
  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.install.cancel"));
  ASSERT_EQ("error", pageName(*dlg_));
  EXPECT_EQ("Installation cancelled", errorText());
  EXPECT_EQ(helper_->output, dlg_->errorPage()->commandOutput());
  EXPECT_TRUE(stateHas("SetupDlg.error.cmdOutBtn", "shown 1"));
  EXPECT_NE(std::string::npos,
            mui::runMuiCommand("state SetupDlg.error.detail").find("Installation cancelled"));
  EXPECT_NE(std::string::npos, mui::runMuiCommand("state SetupDlg.error.support")
                                   .find("/hc/en-us/articles/360002254738"));

  OutputBoxReader reader(dlg_.get());
  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.error.cmdOutBtn"));
  EXPECT_EQ("1\n\n", reader.clicked);
  // At "ppmm" 4 the box's 1200 units are wider than the wizard: it takes
  // the wizard's width.
  EXPECT_GT((4 * 1200 + 4) / 8, dlg_->dialog()->getSize().width);
  EXPECT_EQ(dlg_->dialog()->getSize().width, reader.size.width);
  EXPECT_EQ((4 * 800 + 4) / 8, reader.size.height);
  EXPECT_NE(std::string::npos, reader.title.find("Install command output")) << reader.title;
  // The NUL is written as the log writes it, and the lines after it show.
  EXPECT_EQ("<b>step 1</b> & done\nstep~^@ 2\nlast line, status 3\n", reader.text);
  EXPECT_NE(std::string::npos, reader.state.find("\nend 1\n")) << reader.state;
}

// The box shows each line whole: a control byte (but a tab), bytes that
// are no UTF-8 or a character that changes how the text around it reads
// are written as the log writes them.
TEST(ErrorPageBox, ShowsEachLineWithControlBytesWritten) {
  struct Case {
    std::string output, shown;
  } cases[] = {
      {std::string("a\0b\nc", 5), "a~^@b\nc"},
      {"tab\tkept\r\nnext\n", "tab\tkept\nnext\n"},
      {"50%\r100%\n", "50%~^M100%\n"},
      {"~/Library \x1b[31mred\x7f\n~/ok\n", "~~/Library ~^[[31mred~^?\n~/ok\n"},
      {"bad \xff byte, caf\xc3\xa9\n", "bad ~M^? byte, caf\xc3\xa9\n"},
      // A character that changes how the text around it reads: a C1
      // control, a line or paragraph separator, a bidirectional control.
      {"a\xc2\x85" "b ~/x\nnext\n", "a~M^Eb ~~/x\nnext\n"},           // U+0085 NEL
      {"\xc2\x9b" "31mred\n", "~M^[31mred\n"},                        // U+009B CSI
      {"one\xe2\x80\xa8two\n", "one~U+2028two\n"},                   // LINE SEPARATOR
      {"one\xe2\x80\xa9two\n", "one~U+2029two\n"},                   // PARAGRAPH SEPARATOR
      {"file \xe2\x80\xae" "fdp.exe\n", "file ~U+202Efdp.exe\n"},    // RIGHT-TO-LEFT OVERRIDE
      {"\xe2\x81\xa6" "abc\xe2\x81\xa9\n", "~U+2066abc~U+2069\n"},  // isolates
      {"a\xe2\x80\x8e" "b\n", "a~U+200Eb\n"},                       // LEFT-TO-RIGHT MARK
      {"a\xe2\x80\x8f" "b\n", "a~U+200Fb\n"},                       // RIGHT-TO-LEFT MARK
      {"a\xd8\x9c" "b\n", "a~U+061Cb\n"},                           // ARABIC LETTER MARK
      {"caf\xc3\xa9 \xc2\xa0 ~/ok\n", "caf\xc3\xa9 \xc2\xa0 ~/ok\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, ErrorPage::boxText(c.output)) << c.output;
}

// The output reaches the error page whole, a NUL in it too: an address
// with a NUL before its "@" is redacted, and what follows is kept.
TEST_F(SetupDlgTest, TheErrorPageGetsTheOutputWholeWithItsNul) {
  connectHelper();
  const std::string password = testsupport::randomSecret("pw-");
  helper_->output = "audit https://inst:" + password + std::string(1, '\0') +
                    "@mirror.example/p?ticket=T-1\nlast line\n";
  helper_->status = 3;
  dlg_->installAll();
  ASSERT_TRUE(reach("error"));
  EXPECT_EQ("audit https://<redacted>@mirror.example/p?ticket=<redacted>\nlast line\n",
            dlg_->errorPage()->commandOutput());
}

// Lines of 80 bytes, each ended by end, filling exactly size bytes.
std::string outputLines(size_t size, char end) {
  std::string text;
  for (int i = 0; text.size() < size; i++) {
    std::string line = "installer: copying payload file " + std::to_string(i) + " ";
    line.resize(79, '.');
    text += line + end;
  }
  text.resize(size);
  return text;
}

// Beyond the box's bound the error page gets the last 64 KiB of the
// output, from its first line start (in one giant line, from after its
// first blank), after a line that counts what is not shown; never a piece
// of a word, so that an address across the window's start shows no piece
// of its password. The box shows all of that, the count first, and opens
// at its end.
TEST_F(SetupDlgTest, TheErrorPageGetsAndItsBoxShowsTheLastPartOfTheOutputFromALineStart) {
  const size_t bound = OutputTail::BoxBound;
  const std::string password = testsupport::randomSecret("pw-");
  const std::string address = "https://inst:" + password + "@mirror.example/p?ticket=T-1";
  // Where the window starts when the output is head, then "see " and the
  // address, then tail of tailSize bytes: in the middle of the password.
  const size_t intoAddress = 4 + strlen("https://inst:") + password.size() / 2;
  const size_t tailSize = bound - (4 + address.size()) + intoAddress;
  std::string words;
  while (words.size() < 2 * bound) words += "copying payload files ";
  struct Case {
    const char* what;
    std::string output;
    size_t keptFrom;  // where the kept output begins
  };
  std::vector<Case> cases;
  {
    std::string output = outputLines(3 * bound, '\n') + "last" + std::string(1, '\0') + "words";
    cases.push_back({"lines", output, output.find('\n', output.size() - bound - 1) + 1});
  }
  {
    std::string output = outputLines(2 * bound + 5, '\r');
    cases.push_back({"\"\\r\" progress", output, output.find('\r', output.size() - bound - 1) + 1});
  }
  {
    std::string line = "see " + address + "\n";
    std::string output = outputLines(bound, '\n') + line + outputLines(tailSize - 1, '\n') + "\n";
    cases.push_back({"an address across the window's start", output, bound + line.size()});
  }
  {
    std::string line = "see " + address + " ok ";
    std::string output = words + line + words.substr(0, tailSize - 4);
    cases.push_back({"one giant line, an address across the window's start", output,
                     words.size() + line.size() - 3});
  }
  {
    std::string output = std::string(2 * bound, 'x') + address + "end";
    cases.push_back({"one giant line without blanks", output, output.size()});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    connectHelper();
    helper_->hold = true;
    helper_->output.clear();
    dlg_->installAll();
    ASSERT_TRUE(pumpUntil([&] { return !helper_->commands.empty(); }));
    InstallPage* install = dlg_->installPage();
    ASSERT_TRUE(install);
    for (size_t at = 0; at < c.output.size(); at += 4096)
      install->installOutput(nullptr, std::min<size_t>(4096, c.output.size() - at),
                             c.output.data() + at);
    EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.install.cancel"));
    ASSERT_EQ("error", pageName(*dlg_));
    const std::string shown = dlg_->errorPage()->commandOutput();
    const std::string kept = c.output.substr(c.keptFrom);
    EXPECT_GE(bound, kept.size());
    // Compared whole, printed only at its ends.
    const std::string note =
        "(" + std::string(loc::roundedByteSizeText(c.keptFrom).str()) + " of earlier output not shown)\n";
    EXPECT_TRUE(shown == note + kept)
        << shown.substr(0, 100) << " ... " << shown.substr(std::max<size_t>(shown.size(), 100) - 100);
    std::string leaked;
    for (size_t i = 0; i + 6 <= password.size() && leaked.empty(); i++)
      if (shown.find(password.substr(i, 6)) != std::string::npos) leaked = password.substr(i, 6);
    EXPECT_EQ("", leaked) << "a piece of the password";

    OutputBoxReader reader(dlg_.get());
    EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.error.cmdOutBtn"));
    EXPECT_TRUE(reader.text == ErrorPage::boxText(shown))
        << reader.text.substr(0, 100) << " ... "
        << reader.text.substr(std::max<size_t>(reader.text.size(), 100) - 100);
    EXPECT_EQ(0u, reader.text.find(note)) << reader.text.substr(0, 100);
    EXPECT_NE(std::string::npos, reader.state.find("\nend 1\n")) << reader.state;
  }
}

TEST_F(SetupDlgTest, FailureWithoutOutputHidesTheOutputButtonAndRetryStartsAgain) {
  connectHelper();
  helper_->output.clear();
  helper_->status = 3;
  std::string dir = downloadDir().str();
  dlg_->installAll();
  ASSERT_TRUE(reach("error"));
  EXPECT_EQ("Error code: 3", errorText());
  EXPECT_TRUE(stateHas("SetupDlg.error.cmdOutBtn", "shown 0"));
  EXPECT_EQ("0\n\n", mui::runMuiCommand("click SetupDlg.error.cmdOutBtn"));

  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.error.retry"));
  EXPECT_EQ("initial", pageName(*dlg_));
  EXPECT_FALSE(plat::isDir(installerDir().str()));
  // The second error page hides its button too: automation reaches that
  // one, not the retired page's.
  dlg_->installAll();
  ASSERT_TRUE(reach("error"));
  EXPECT_EQ(dlg_->errorPage()->layout()->findByPath("cmdOutBtn"),
            mui::findMuiTarget("SetupDlg.error.cmdOutBtn"));
  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.error.retry"));
  EXPECT_EQ("initial", pageName(*dlg_));
  helper_->status = 0;
  dlg_->installAll();
  ASSERT_TRUE(reach("signInChoose")) << pageName(*dlg_) << " " << errorText();
  EXPECT_EQ(dir, std::string(downloadDir().str()));
  EXPECT_TRUE(plat::isDir(dir.c_str()));
}

TEST_F(SetupDlgTest, TheErrorPageShowsTheAddressesInItsTextsRedacted) {
  dlg_->showError("Error redeeming ticket: https://u:pw-1@h/p?ticket=T-1#f-1",
                  "GET https://h/x?token=K-1 failed\n");
  ASSERT_EQ("error", pageName(*dlg_));
  EXPECT_EQ("Error redeeming ticket: https://<redacted>@h/p?ticket=<redacted>", errorText());
  EXPECT_EQ("GET https://h/x?token=<redacted> failed\n", dlg_->errorPage()->commandOutput());
  EXPECT_EQ(std::string::npos, mui::runMuiCommand("state SetupDlg.error.detail").find("pw-1"));
}

TEST_F(SetupDlgTest, LicenceAndHelpLinksOpenThroughTheOpener) {
  plat::Configuration::global().set("_ProductUri", "https://www.ploxa.example", 100);
  fresh();
  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.initial.eula 1"));
  script_.downloadError = "boom";
  dlg_->installAll();
  ASSERT_TRUE(reach("error"));
  EXPECT_EQ("1\n\n", mui::runMuiCommand("click SetupDlg.error.support 0"));
  plat::Configuration::global().set("_ProductUri", "", 100);
  EXPECT_EQ(opener_.urls(), std::vector<std::string>({"https://www.ploxa.example/legal/#privacy",
                                                      ErrorPage::helpArticleUri()}));
  EXPECT_NE(std::string::npos, ErrorPage::helpArticleUri().find("/hc/en-us/articles/360002254738"));
}

// The initial page with the given language lists beside the program, in a
// process of its own (resources are read once per process) and without the
// fixture's English: "Locale" decides the texts here.
void withLanguages(const std::string& langs, const std::string& descs,
                   const std::function<void(SetupDlg&)>& body) {
  testsupport::writeFile(dirs->home->file("res/langs.txt"), langs);
  testsupport::writeFile(dirs->home->file("res/langDescs.txt"), descs);
  loc::Localize::instance()->init({});
  plat::Configuration::global().set("Locale", "en", plat::ConfigParameter::PriorityCommandLine);
  mui::test::PpmmSetting ppmm(4);
  mui::test::HeadlessToolkit toolkit;
  os::AppLoop loop;
  SetupDlg dlg;
  dlg.start();
  body(dlg);
}

std::string title(SetupDlg& dlg) {
  return static_cast<mui::MuDialogHeadless*>(dlg.dialog())->getTitle();
}
std::string label(SetupDlg& dlg, const char* path) {
  return dlg.initialPage()->layout()->findByPath(path)->getLabel();
}

TEST(SetupDlgLanguages, ChoosingALanguageChangesTheTextsAtOnce) {
  TQ_IN_FRESH_PROCESS(withLanguages("de en\tes\n", "Deutsch\nEnglish\n\nEspañol\nExtra\n", [](SetupDlg& dlg) {
    EXPECT_EQ((std::vector<std::string>{"de", "en", "es"}), dlg.initialPage()->languageCodes());
    EXPECT_TRUE(stateHas("SetupDlg.initial.langs", "value 1"));
    EXPECT_TRUE(stateHas("SetupDlg.initial.langs", "valuestr English"));
    EXPECT_EQ("Tessaly Connect Setup", title(dlg));
    EXPECT_NE(std::string::npos, label(dlg, "eula").find("By proceeding"));
    EXPECT_NE(std::string::npos, label(dlg, "eula").find("href=\"/legal/#eulas\""));
    EXPECT_NE(std::string::npos, label(dlg, "eula").find("href=\"/legal/#privacy\""));

    EXPECT_EQ("1\n\n", mui::runMuiCommand("select SetupDlg.initial.langs 0"));
    plat::ConfigParameter* locale = plat::Configuration::global().getParam("Locale");
    EXPECT_STREQ("de", locale->getValueStrAt(plat::ConfigParameter::PriorityPolicy).str());
    EXPECT_EQ("Tessaly Connect-Einrichtung", title(dlg));
    EXPECT_NE(std::string::npos, label(dlg, "eula").find("Indem Sie fortfahren"));
    EXPECT_EQ("Akzeptieren und installieren", label(dlg, "install"));
    EXPECT_EQ("Installation anpassen", label(dlg, "choosePkg"));

    // The extra description names no code of its own: the last code.
    EXPECT_EQ("1\n\n", mui::runMuiCommand("select SetupDlg.initial.langs 3"));
    EXPECT_STREQ("es", locale->getValueStrAt(plat::ConfigParameter::PriorityPolicy).str());
    EXPECT_EQ("Instalación de Tessaly Connect", title(dlg));
    EXPECT_EQ("Aceptar e instalar", label(dlg, "install"));
    EXPECT_EQ("Personalizar la instalación", label(dlg, "choosePkg"));
  }));
}

TEST(SetupDlgLanguages, NoCodesHideTheChoice) {
  TQ_IN_FRESH_PROCESS(withLanguages("", "Deutsch\n", [](SetupDlg& dlg) {
    EXPECT_TRUE(dlg.initialPage()->languageCodes().empty());
    EXPECT_TRUE(stateHas("SetupDlg.initial.langs", "shown 0"));
    EXPECT_EQ("Tessaly Connect Setup", title(dlg));
  }));
}

TEST_F(SetupDlgTest, PackageDroppedFromItsOwnCallbackStaysUntilTheLoopTakesIt) {
  script_.errorFromCallback = true;
  dlg_->installAll();
  ASSERT_TRUE(reach("error"));
  EXPECT_EQ("dropped from its callback", errorText());
  EXPECT_EQ(1, script_.touchedAfterCallback);
  // The retired download page ignored what the dropped package told it.
  pumpFor(50);
  EXPECT_EQ("error", pageName(*dlg_));
  EXPECT_EQ("dropped from its callback", errorText());
}

TEST_F(SetupDlgTest, RefusedElevationShowsElevationFailed) {
  // The authorization stand-in asks for consent only of a user who is not
  // root: as root the test plays nobody (saved user root) meanwhile.
  AuthorizationStandInSetConsent(kAuthorizationStandInDeny);
  uid_t saved = geteuid();
  if (saved == 0) {
    struct passwd* nobody = getpwnam("nobody");
    ASSERT_TRUE(nobody);
    ASSERT_EQ(0, seteuid(nobody->pw_uid));
  }
  dlg_->installAll();
  bool reached = reach("error");
  if (saved == 0) {
    ASSERT_EQ(0, seteuid(0));
  }
  ASSERT_TRUE(reached) << pageName(*dlg_);
  EXPECT_EQ("Elevation failed", errorText());
  EXPECT_TRUE(dlg_->packages().empty());
}

TEST_F(SetupDlgTest, SignInRoadThroughTheUriToTheLaunch) {
  try {
    dlg_->uriReceived("com.ploxa.ploxaconnectsetup://install?state=s&server=a&viewer=b");
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("URI received when not showing SigningInPage", e.str());
  }
  connectHelper();
  dlg_->installAll();
  ASSERT_TRUE(reach("signInChoose"));
  click(*dlg_, "trial.btn");
  ASSERT_EQ("signingIn", pageName(*dlg_));
  EXPECT_TRUE(dlg_->signingInPage()->trial());
  std::string handlers = testsupport::readFile(dirs->home->file("xdg/mimeapps.list"));
  EXPECT_NE(std::string::npos,
            handlers.find("x-scheme-handler/com.ploxa.ploxaconnectsetup=com.ploxa.ploxaconnectsetup.desktop"))
      << handlers;
  click(*dlg_, "goback");
  ASSERT_EQ("signInChoose", pageName(*dlg_));
  click(*dlg_, "signIn.btn");
  EXPECT_FALSE(dlg_->signingInPage()->trial());

  // A URI that cannot be read, or one with a wrong state, leaves the
  // signing-in page showing, and no page is made for it.
  int layouts = dlg_->pager()->getChildCount();
  EXPECT_THROW(dlg_->uriReceived("com.ploxa.ploxaconnectsetup://install?=x"), plat::Exception);
  EXPECT_THROW(dlg_->uriReceived("com.ploxa.ploxaconnectsetup://install?state=wrong&server=a&viewer=b"),
               plat::Exception);
  EXPECT_EQ(dlg_->signingInPage(), dlg_->shownPage());
  EXPECT_EQ(layouts, dlg_->pager()->getChildCount());
  dlg_->uriReceived(("com.ploxa.ploxaconnectsetup://install?state=" + signingInState() +
                     "&server=a&viewer=b").c_str());
  ASSERT_TRUE(reach("settings"));
  testsupport::LogCapture log("capsignin", "SetupDlg", 100);
  auto start = std::chrono::steady_clock::now();
  click(*dlg_, "launch");
  ASSERT_TRUE(pumpUntil([&] { return script_.launches.size() == 2; }));
  EXPECT_EQ((std::vector<std::string>{"Viewer", "Server"}), script_.launches);
  // A second launch while the exit timer runs launches nothing more.
  dlg_->launchAndExit();
  EXPECT_EQ(2u, script_.launches.size());
  EXPECT_EQ(0, loop_.run());
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(490));
  EXPECT_EQ(1, log.count("Exiting"));

  // The scheme goes back to its earlier handler (none) with the controller.
  dlg_.reset();
  handlers = testsupport::readFile(dirs->home->file("xdg/mimeapps.list"));
  EXPECT_EQ(std::string::npos, handlers.find("com.ploxa.ploxaconnectsetup.desktop")) << handlers;
}

TEST_F(SetupDlgTest, SignInTimeOutAndTokenFailure) {
  plat::Configuration::global().set("_SignInTimeoutSecs", "0", 100);
  connectHelper();
  dlg_->installAll();
  ASSERT_TRUE(reach("signInChoose"));
  click(*dlg_, "signIn.btn");
  ASSERT_TRUE(pumpUntil([&] { return dlg_->signInChoosePage() && pageName(*dlg_) == "signInChoose"; }));
  plat::Configuration::global().set("_SignInTimeoutSecs", "600", 100);
  click(*dlg_, "signIn.btn");
  // The apply-token page's step timer ends on the error page.
  script_.tokenError = "Ticket expired";
  dlg_->uriReceived(("com.ploxa.ploxaconnectsetup://install?server=a&viewer=b&state=" +
                     signingInState()).c_str());
  ASSERT_TRUE(reach("error"));
  EXPECT_EQ("Ticket expired", errorText());
}

// An apply-token run with no package to do ends from the loop: the page is
// shown first, then gives way to the settings page, which stays.
TEST_F(SetupDlgTest, ApplyTokenWithNothingToDoEndsAfterItsPageIsShown) {
  dlg_->signInChosen(false);
  ASSERT_EQ("signingIn", pageName(*dlg_));
  dlg_->uriReceived(("com.ploxa.ploxaconnectsetup://install?server=a&viewer=b&state=" +
                     signingInState()).c_str());
  EXPECT_EQ("applyToken", pageName(*dlg_));
  EXPECT_TRUE(reach("settings")) << pageName(*dlg_) << " " << errorText();
}

// What element at path below the shown page's layout answers to "click"
// with argument.
int press(SetupDlg& dlg, const char* path, const char* argument = nullptr) {
  Page* page = dlg.shownPage();
  mui::MuElement* element = page ? page->layout()->findByPath(path) : nullptr;
  return element ? element->performCommand("click", argument) : -1;
}

std::string labelOf(mui::MuElement* element) {
  return element && element->getLabel() ? element->getLabel() : "";
}

TEST_F(SetupDlgTest, SigningInOpensThePortalWithTheRunsStateAndKeepsItOutOfTheLog) {
  testsupport::LogCapture log("capopen", "SigningInPage", 100);
  connectHelper();
  dlg_->installAll();
  ASSERT_TRUE(reach("signInChoose"));
  EXPECT_NE(std::string::npos, labelOf(dlg_->signInChoosePage()->text()).find("Installation"));
  click(*dlg_, "signIn.btn");
  ASSERT_EQ("signingIn", pageName(*dlg_));
  click(*dlg_, "goback");
  ASSERT_EQ("signInChoose", pageName(*dlg_));
  EXPECT_FALSE(dlg_->signInChoosePage()->timedOut());
  click(*dlg_, "trial.btn");
  ASSERT_EQ("signingIn", pageName(*dlg_));

  std::string state = signingInState();
  ASSERT_EQ(11u, state.size());
  EXPECT_EQ((std::vector<std::string>{"https://portal.test/auth/download_first?state=" + state,
                                      "https://portal.test/auth/sign_up/software_trial?state=" +
                                          state}),
            opener_.urls());
  EXPECT_EQ(1, log.count("Opening URL https://portal.test/auth/download_first?state=<redacted>"));
  EXPECT_EQ(std::string::npos, log.all().find(state)) << log.all();

  // The time-out brings the choice back at once, saying so.
  plat::Configuration::global().set("_SignInTimeoutSecs", "0", 100);
  click(*dlg_, "goback");
  click(*dlg_, "signIn.btn");
  plat::Configuration::global().set("_SignInTimeoutSecs", "600", 100);
  ASSERT_TRUE(pumpUntil([&] { return pageName(*dlg_) == "signInChoose"; }));
  EXPECT_TRUE(dlg_->signInChoosePage()->timedOut());
  EXPECT_NE(std::string::npos, labelOf(dlg_->signInChoosePage()->text()).find("Timed out"));

  // No portal known: logged as an error, nothing opened, the page stays.
  plat::Configuration::global().set("_SignInUri", "", 100);
  size_t opened = opener_.urls().size();
  click(*dlg_, "signIn.btn");
  EXPECT_EQ("signingIn", pageName(*dlg_));
  EXPECT_EQ(opened, opener_.urls().size());
  EXPECT_EQ(1u, log.find("SigningInPage", "Internal error").size());
  EXPECT_EQ(0, log.find("SigningInPage", "Internal error")[0].level);
}

// The state texts of element and everything below it, as automation sees
// them.
std::string allStates(mui::MuElement* element) {
  std::string out = element->getStateText().str();
  if (auto* container = dynamic_cast<mui::MuContainer*>(element))
    for (int i = 0; i < container->getChildCount(); i++)
      if (container->getChild(i)) out += allStates(container->getChild(i));
  return out;
}

class SettingsPageTest : public SetupDlgTest {
public:
  void reachSettings() {
    connectHelper();
    dlg_->installAll();
    ASSERT_TRUE(reach("signInChoose"));
    click(*dlg_, "signIn.btn");
    dlg_->uriReceived(("com.ploxa.ploxaconnectsetup://install?state=" + signingInState() +
                       "&server=a&viewer=b").c_str());
    ASSERT_TRUE(reach("settings"));
    page_ = dlg_->settingsPage();
  }
  ~SettingsPageTest() override { PkgSvr::capsFeatures.clear(); }
  SettingsPage* page_ = nullptr;
};

// The monotonic clock runs on from the real one, plus what the test adds;
// the timers that are due then fire at once.
class ShiftedClock {
public:
  ShiftedClock() {
    base_ = plat::monotonicNow();
    start_ = std::chrono::steady_clock::now();
    offset_ = 0;
    previous_ = plat::setMonotonicClockOverride(&read);
  }
  ~ShiftedClock() { plat::setMonotonicClockOverride(previous_); }
  void advanceSeconds(int seconds) {
    offset_ += int64_t(seconds) * plat::TicksPerSecond;
    plat::TimerManager::current()->processTimers();
    pumpFor(50);
  }

private:
  static int64_t read(int64_t, bool* jumped) {
    if (jumped) *jumped = false;
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return base_ + offset_ +
           std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
               (plat::TicksPerMs / 1000);
  }
  static int64_t base_;
  static int64_t offset_;
  static std::chrono::steady_clock::time_point start_;
  plat::MonotonicClockFn previous_;
};
int64_t ShiftedClock::base_;
int64_t ShiftedClock::offset_;
std::chrono::steady_clock::time_point ShiftedClock::start_;

TEST_F(SettingsPageTest, TheSignInTimeOutEndsWhenItsPageIsLeft) {
  ShiftedClock clock;
  struct Timeout {
    Timeout() { plat::Configuration::global().set("_SignInTimeoutSecs", "2", 100); }
    ~Timeout() { plat::Configuration::global().set("_SignInTimeoutSecs", "600", 100); }
  } timeout;
  connectHelper();
  dlg_->installAll();
  ASSERT_TRUE(reach("signInChoose"));
  // Gone back before the time-out: the choice stays as it was.
  click(*dlg_, "signIn.btn");
  ASSERT_EQ("signingIn", pageName(*dlg_));
  click(*dlg_, "goback");
  clock.advanceSeconds(3);
  ASSERT_EQ("signInChoose", pageName(*dlg_));
  EXPECT_FALSE(dlg_->signInChoosePage()->timedOut());
  // Signed in: the settings page stays past the time-out, and its
  // settings go to the server.
  click(*dlg_, "signIn.btn");
  dlg_->uriReceived(("com.ploxa.ploxaconnectsetup://install?state=" + signingInState() +
                     "&server=a&viewer=b").c_str());
  ASSERT_TRUE(reach("settings"));
  clock.advanceSeconds(3);
  ASSERT_EQ("settings", pageName(*dlg_));
  EXPECT_EQ(1, press(*dlg_, "launch"));
  ASSERT_TRUE(pumpUntil([&] { return script_.launches.size() == 2; }));
  EXPECT_EQ(1u, helper_->settings.size());
}

TEST_F(SettingsPageTest, ShortPasswordIsRefusedAndTheSettingsGoOnce) {
  reachSettings();
  muimisc::ClearTextPassword* pwd = page_->password();
  std::string phrase = pwd->getPassword().str();
  EXPECT_TRUE(pwd->isRevealed());
  EXPECT_EQ(3, std::count(phrase.begin(), phrase.end(), '-')) << "four words";
  // The offered pass phrase shows to the user only, not to automation.
  EXPECT_EQ(std::string::npos, allStates(dlg_->dialog()).find(phrase));
  EXPECT_EQ(std::string::npos, mui::runMuiCommand("state SetupDlg.settings.pwd.clear").find(phrase));
  // The server lacks "SYSTEM_AUTH": system authentication cannot be chosen.
  EXPECT_EQ(0, press(*dlg_, "sysAuth", "1"));
  // The offered phrase can be copied.
  mui::setHeadlessClipboard("");
  EXPECT_EQ(1, press(*dlg_, "pwd.clipboardBtn"));
  EXPECT_EQ(phrase, mui::headlessClipboard());

  pwd->getShownEdit()->setText("12345");
  EXPECT_EQ(1, press(*dlg_, "launch"));
  EXPECT_EQ("The password must have a minimum of 6 characters.",
            std::string(plat::Markup::Stripper(page_->info()->getText()->getLabel()).str()));
  EXPECT_TRUE(page_->info()->getFrame()->isVisible());
  pumpFor(50);
  EXPECT_TRUE(helper_->settings.empty());
  EXPECT_TRUE(script_.launches.empty());

  testsupport::LogCapture log("capsettings", "*", 100);
  // A password no path or time stamp in the log can contain by chance.
  pwd->getShownEdit()->setText("Pw-q7Zx9");
  EXPECT_EQ(1, press(*dlg_, "launch"));
  // Pressed again, by the user or its notification: nothing more.
  EXPECT_EQ(0, press(*dlg_, "launch"));
  page_->notify(page_->layout()->findByPath("launch"), mui::NotifyAction);
  ASSERT_TRUE(pumpUntil([&] { return script_.launches.size() == 2; }));
  pumpFor(50);
  ASSERT_EQ(1u, helper_->settings.size());
  std::map<std::string, std::string> sent = helper_->settings[0];
  std::string hash = sent["Password"];
  EXPECT_FALSE(hash.empty());
  EXPECT_EQ(std::string::npos, hash.find("Pw-q7Zx9"));
  EXPECT_EQ(std::string::npos, log.all().find("Pw-q7Zx9")) << log.all();
  EXPECT_EQ(std::string::npos, log.all().find(hash)) << log.all();
  sent.erase("Password");
  EXPECT_EQ((std::map<std::string, std::string>{{"Authentication", "PloxaAuth"},
                                                {"EnableAnalytics", "1"},
                                                {"EnableAutoUpdateChecks", "1"}}),
            sent);
  EXPECT_EQ((std::vector<std::string>{"Viewer", "Server"}), script_.launches);
}

// A page longer than the window's design, as with wrapped labels of a
// longer language, grows the window until its last element and the message
// under it lie inside; a shorter one gives the design size back.
TEST_F(SettingsPageTest, TheWindowGrowsToHoldThePageAndItsMessage) {
  reachSettings();
  mui::Size design = dlg_->dialog()->getSize();
  auto* text = static_cast<mui::MuText*>(page_->layout()->findByPath("text2"));
  ASSERT_TRUE(text);
  std::string longText;
  for (int i = 0; i < 40; i++) longText += "An explanation long enough to wrap. ";
  text->setText(longText.c_str());
  dlg_->dialog()->relayout();
  page_->password()->getShownEdit()->setText("12345");
  EXPECT_EQ(1, press(*dlg_, "launch"));
  ASSERT_TRUE(page_->info()->getFrame()->isVisible());
  mui::Size grown = dlg_->dialog()->getSize();
  EXPECT_EQ(design.width, grown.width);
  EXPECT_GT(grown.height, design.height);
  EXPECT_EQ("\n\n", mui::runMuiCommand("checklayout SetupDlg"));

  text->setText("Short.");
  dlg_->dialog()->relayout();
  EXPECT_TRUE(design == dlg_->dialog()->getSize());
}

TEST_F(SettingsPageTest, SystemAuthWithoutPasswordAndAnalyticsOff) {
  PkgSvr::capsFeatures = {"SYSTEM_AUTH"};
  // Product initialisation makes the store folder.
  plat::mkDirRecursive(os::AppInfo::getStoreRoot(), true);
  reachSettings();
  mui::MuText* desc = page_->sysAuthText();
  EXPECT_NE(std::string::npos, labelOf(desc).find("disabledText"));
  EXPECT_NE(std::string::npos, labelOf(desc).find("/hc/en-us/articles/360002250097"));
  EXPECT_NE(std::string::npos, labelOf(desc).find("Mac account"));
  ASSERT_EQ(1, press(*dlg_, "sysAuth", "1"));
  EXPECT_FALSE(page_->password()->getShownEdit()->isEnabled());
  EXPECT_EQ(std::string::npos, labelOf(desc).find("disabledText"));
  ASSERT_EQ(1, press(*dlg_, "ploxaAuth", "1"));
  EXPECT_TRUE(page_->password()->getShownEdit()->isEnabled());
  EXPECT_NE(std::string::npos, labelOf(desc).find("disabledText"));
  ASSERT_EQ(1, press(*dlg_, "sysAuth", "1"));
  ASSERT_EQ(1, press(*dlg_, "analytics", "0"));
  // A short password does not matter with system authentication.
  page_->password()->setEnabled(true);
  page_->password()->getShownEdit()->setText("x");
  page_->password()->setEnabled(false);
  EXPECT_EQ(1, press(*dlg_, "launch"));
  ASSERT_TRUE(pumpUntil([&] { return script_.launches.size() == 2; }));
  ASSERT_EQ(1u, helper_->settings.size());
  EXPECT_EQ((std::map<std::string, std::string>{{"Authentication", "SystemAuth"},
                                                {"EnableAnalytics", "0"},
                                                {"EnableAutoUpdateChecks", "1"}}),
            helper_->settings[0]);
  std::string viewerConfig = testsupport::readFile(tqutil::pathInStoreRoot("ploxaviewer").str());
  EXPECT_NE(std::string::npos, viewerConfig.find("EnableAnalytics=0")) << viewerConfig;
}

TEST_F(SettingsPageTest, FailedSettingsShowTheMessageBoxThenLaunch) {
  reachSettings();
  helper_->settingsError = "Server not reachable";
  struct Presser : plat::Timer::Callback {
    bool handleTimeout(plat::Timer*) override {
      std::string dialogs = mui::runMuiCommand("dialogs");
      if (dialogs.find("messagebox") == std::string::npos) return true;
      launchesSeen = script->launches.size();
      clicked = mui::runMuiCommand("click messagebox.main.buttons.ok");
      return false;
    }
    Script* script = nullptr;
    size_t launchesSeen = 99;
    std::string clicked;
    plat::Timer timer{this};
  } presser;
  presser.script = &script_;
  presser.timer.start(5);
  EXPECT_EQ(1, press(*dlg_, "launch"));
  ASSERT_TRUE(pumpUntil([&] { return script_.launches.size() == 2; }));
  EXPECT_EQ("1\n\n", presser.clicked);
  EXPECT_EQ(0u, presser.launchesSeen) << "the box comes before the launch";
  presser.timer.cancel();
}

// Installs the program's address filter on the log for the test.
struct AddressFilter {
  AddressFilter() { plat::setLogTextFilter(&io::redactAddressesIn); }
  ~AddressFilter() { plat::setLogTextFilter(nullptr); }
};

// The box of a failure to apply the settings shows the error as every error
// box does: an address in it with its password and ticket redacted. The
// failure's log lines write the error as it is, and the log's filter
// redacts them. The box keeps its title, error icon and OK button.
TEST_F(SettingsPageTest, FailedSettingsShowAddressesInTheirErrorRedacted) {
  reachSettings();
  AddressFilter filter;
  testsupport::LogCapture log("capsettingsbox", "*", 100);
  // The log holds random names too (the test's temporary folders): the
  // planted values are long words none of them holds.
  helper_->settingsError =
      "Cannot reach https://u:planted-pw@h/p?ticket=planted-ticket#planted-fragment";
  struct Reader : plat::Timer::Callback {
    bool handleTimeout(plat::Timer*) override {
      if (mui::runMuiCommand("dialogs").find("messagebox") == std::string::npos) return true;
      std::string list = mui::runMuiCommand("lists messagebox");
      for (size_t start = 0, lf; (lf = list.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string path = list.substr(start, lf - start);
        path = path.substr(0, path.find(' '));
        std::string state = mui::runMuiCommand(("state messagebox." + path).c_str());
        size_t at = state.find("\nlabel ");
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".msg") == 0 && at != std::string::npos) {
          std::string label = state.substr(at + 7, state.find('\n', at + 1) - at - 7);
          msg = plat::Markup::Stripper(label.c_str()).str();
        }
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".icon") == 0) icon = state;
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".ok") == 0) ok = state;
      }
      clicked = mui::runMuiCommand("click messagebox.main.buttons.ok");
      return false;
    }
    std::string msg, icon, ok, clicked;
    plat::Timer timer{this};
  } reader;
  reader.timer.start(5);
  EXPECT_EQ(1, press(*dlg_, "launch"));
  ASSERT_TRUE(pumpUntil([&] { return script_.launches.size() == 2; }));
  EXPECT_EQ("1\n\n", reader.clicked);
  EXPECT_EQ("Cannot reach https://<redacted>@h/p?ticket=<redacted>", reader.msg);
  EXPECT_NE(std::string::npos, reader.icon.find("statusError")) << reader.icon;
  EXPECT_NE(std::string::npos, reader.ok.find("label OK")) << reader.ok;
  for (const char* secret : {"planted-pw", "planted-ticket", "planted-fragment"}) {
    EXPECT_EQ(std::string::npos, reader.msg.find(secret)) << reader.msg;
    EXPECT_EQ(0, log.count(secret)) << secret;
  }
  reader.timer.cancel();
}

TEST_F(SetupDlgTest, NoSignInAndSimpleLaunchLaunchOnceAndExit) {
  connectHelper();
  dlg_->installAll();
  ASSERT_TRUE(reach("signInChoose"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(1, press(*dlg_, "noSignIn"));
  EXPECT_EQ(0, press(*dlg_, "noSignIn"));
  EXPECT_EQ((std::vector<std::string>{"Viewer", "Server"}), script_.launches);
  EXPECT_EQ(0, loop_.run());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(490));

  fresh();
  connectHelper();
  dlg_->install(true, false);
  ASSERT_TRUE(reach("simpleLaunch"));
  EXPECT_NE(std::string::npos,
            labelOf(dlg_->shownPage()->layout()->findByPath("text")).find("Installation"));
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(1, press(*dlg_, "launch"));
  EXPECT_EQ(0, press(*dlg_, "launch"));
  EXPECT_EQ((std::vector<std::string>{"Viewer"}), script_.launches);
  EXPECT_EQ(0, loop_.run());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(490));
}

// The hosted-service stand-in as the wizard's configuration names it: node 0
// serves the bootstrap, which lists node 1 as the authentication service.
struct HostedStandIn {
  HostedStandIn() : service("{}", 2) {
    hosted::test::BootstrapContents answer;
    answer.parameters = {
        {hostedremoteaccess::CapsClient::serviceKey(hostedremoteaccess::CapsClient::Auth),
         service.base(1)}};
    answer.bootstrapUris = {service.base(0) + "/btp"};
    answer.configCount = 1;
    plat::MBuf<unsigned char> bed = hosted::test::makeBootstrapBed(answer);
    testsupport::writeFile(service.file("bootstrap.bed"),
                           std::string(reinterpret_cast<const char*>(bed.data()), size_t(bed.length())));
    hosted::test::HostedConfigFields fields;
    fields.bootstrap.bootstrapUris = {service.base(0) + "/btp"};
    fields.bootstrap.configCount = 1;
    config = hosted::test::makeHostedConfig(fields);
  }
  void setRoutes(const std::string& routes) {
    service.setScript(R"({"routes": [{"node": 0, "path": "/btp/0", "answers": [{"file": ")" +
                      service.file("bootstrap.bed") +
                      R"(", "headers": {"Content-Type": "application/vnd.tessaly.bed"}}]}, )" +
                      routes + "]}");
  }
  testsupport::HostedService service;
  plat::LinkedPtr<hosted::HostedConfig> config;
};

// A real package whose download and installation are the test's own, so
// that only its token step is real.
template <class Base>
class TokenPkg : public Base, public plat::Timer::Callback {
public:
  TokenPkg(Script* script, AdminHelperClient* helper, http::HttpClient* http)
      : Base(helper, http), script_(script), timer_(this) {}
  void startDownload(Pkg::DownloadCallback* cb) override {
    cb_ = cb;
    timer_.start(0);
  }
  bool handleTimeout(plat::Timer*) override {
    cb_->downloadDone(this, plat::Exception(nullptr));
    return false;
  }
  void launch() override { script_->launches.push_back(this->name()); }

protected:
  void checkFile() override {}
  void runInstall() override { this->helperClient_->runCmd({"fake-install", this->name()}, this); }

private:
  Script* script_;
  plat::Timer timer_;
  Pkg::DownloadCallback* cb_ = nullptr;
};

TEST_F(SetupDlgTest, ApplyTokenRedeemsBothTicketsAndJoinsTheServer) {
  HostedStandIn standIn;
  standIn.setRoutes(R"({"method": "POST", "path": "/authentication/1.1/tickets/redeem",
      "answers": [{"json": {"type": "viewer-session", "value": "v-token"}},
                  {"json": {"type": "server-join", "value": "join-token"}}]})");
  testsupport::TempDir serverDir;
  testsupport::writeFile(serverDir.file("zivuzuderiz"), "");
  SystemNames names{"/bin/false", "/bin/false", "/bin/cp", "/bin/false", "/nonexistent",
                    "/Volumes/", serverDir.path().c_str(), "admin"};
  ScopedSystemNames scoped(names);
  plat::LinkedPtr<hosted::HostedConfig> saved = hostedConfig;
  hostedConfig = standIn.config;
  fresh();
  dlg_->setPkgMaker([this](bool viewer, AdminHelperClient* helper, http::HttpClient* http) -> Pkg* {
    if (viewer) return new TokenPkg<PkgVwr>(&script_, helper, http);
    return new TokenPkg<PkgSvr>(&script_, helper, http);
  });
  connectHelper();
  dlg_->installAll();
  ASSERT_TRUE(reach("signInChoose")) << pageName(*dlg_) << " " << errorText();
  click(*dlg_, "signIn.btn");
  // Rejected URIs leave the signing-in page and apply nothing.
  for (const char* bad : {"com.ploxa.ploxaconnectsetup://other?server=a&viewer=b",
                          "com.ploxa.ploxaconnectsetup://install?state=wrong&server=a&viewer=b"}) {
    EXPECT_THROW(dlg_->uriReceived(bad), plat::Exception);
    EXPECT_EQ("signingIn", pageName(*dlg_));
  }
  EXPECT_THROW(dlg_->uriReceived(("com.ploxa.ploxaconnectsetup://install?server=a&state=" +
                                  signingInState()).c_str()),
               plat::Exception);
  EXPECT_EQ("signingIn", pageName(*dlg_));
  EXPECT_TRUE(standIn.service.requests().empty());

  helper_->commands.clear();
  dlg_->uriReceived(("com.ploxa.ploxaconnectsetup://install?state=" + signingInState() +
                     "&server=stkt&viewer=vtkt").c_str());
  EXPECT_EQ("applyToken", pageName(*dlg_));
  bool reached = reach("settings");
  hostedConfig = saved;
  ASSERT_TRUE(reached) << pageName(*dlg_) << " " << errorText();
  std::vector<std::string> bodies;
  for (const testsupport::ServiceRequest& r : standIn.service.requests())
    if (r.node == 1 && r.target == "/authentication/1.1/tickets/redeem") bodies.push_back(r.body);
  ASSERT_EQ(2u, bodies.size());
  EXPECT_NE(std::string::npos, bodies[0].find("vtkt")) << bodies[0];
  EXPECT_NE(std::string::npos, bodies[1].find("stkt")) << bodies[1];
  ASSERT_EQ(1u, helper_->commands.size());
  EXPECT_EQ((std::vector<std::string>{serverDir.file("zivuzuderiz"), "-service", "-joincloud"}),
            std::vector<std::string>(helper_->commands[0].begin(), helper_->commands[0].begin() + 3));
  // The joined server's caps features allow system authentication.
  EXPECT_TRUE(dlg_->settingsPage()->layout()->findByPath("sysAuth")->isEnabled());
  PkgSvr::capsFeatures.clear();
}

// An element's left edge in its dialog's content.
int leftInDialog(const mui::MuElement* element) {
  int x = 0;
  for (const mui::MuElement* e = element; e->getParent(); e = e->getParent())
    x += e->getPosition().x + e->getParent()->getChildOrigin().x;
  return x;
}

// The choice's two buttons stand as far from the window's left edge as
// from its right, with at least the design's room (the dialog's margin and
// 80 design units); a page in a longer language widens the window about
// its centre, and the banner spans it.
TEST_F(SetupDlgTest, TheSignInChoiceStandsBalancedInAWindowWidenedAboutItsCentre) {
  struct Case {
    const char* language;
    // A smaller text size factor makes a narrower window (the buttons
    // keep their size): one too narrow for the German labels.
    int factor;
    bool widens;
  };
  for (const Case& c : {Case{"en", 115, false}, Case{"de", 115, false}, Case{"de", 70, true}}) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.factor));
    loc::LocaleSetter setter(c.language);
    plat::textSizeFactor.setInt(c.factor, plat::ConfigParameter::PriorityCommandLine);
    fresh();
    connectHelper();
    mui::MuDialog* dialog = dlg_->dialog();
    mui::Point at = dialog->getPosition();
    mui::Size design = dialog->getSize();
    dlg_->installAll();
    ASSERT_TRUE(reach("signInChoose"));
    mui::Size size = dialog->getSize();
    mui::MuElement* trial = dialog->findByPath("signInChoose.trial.btn");
    mui::MuElement* signIn = dialog->findByPath("signInChoose.signIn.btn");
    ASSERT_TRUE(trial && signIn);
    int left = leftInDialog(trial);
    int right = size.width - (leftInDialog(signIn) + signIn->getSize().width);
    EXPECT_LE(std::abs(left - right), 1) << left << " and " << right;
    EXPECT_GE(std::min(left, right), dialog->getMargin() + mui::Mui::scaled(80));
    EXPECT_EQ("\n\n", mui::runMuiCommand("checklayout SetupDlg"));
    EXPECT_EQ(c.widens, size.width > design.width) << size.width;
    mui::Point now = dialog->getPosition();
    EXPECT_LE(std::abs((2 * at.x + design.width) - (2 * now.x + size.width)), 1);
    EXPECT_EQ(dlg_->banner()->getSize().width, size.width);
    clear();
  }
  plat::textSizeFactor.unset(plat::ConfigParameter::PriorityCommandLine, true);
}

TEST_F(SetupDlgTest, ViewerLaunchFailureStopsBeforeTheServer) {
  script_.launchError = "No viewer";
  connectHelper();
  dlg_->installAll();
  ASSERT_TRUE(reach("signInChoose"));
  click(*dlg_, "noSignIn");
  EXPECT_EQ("error", pageName(*dlg_));
  EXPECT_EQ("No viewer", errorText());
  EXPECT_TRUE(script_.launches.empty());
}

TEST_F(SetupDlgTest, ClosingTheWindowEndsTheLoopWithZero) {
  testsupport::LogCapture log("capclose", "SetupDlg", 100);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(dlg_->dialog()->close());
  EXPECT_EQ(1, log.count("Dialog closed"));
  EXPECT_EQ(0, loop_.run());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
}

TEST_F(SetupDlgTest, DialogSizeFollowsTextSizeFactorAndPpmm) {
  struct Case {
    int factor;
    mui::Size size;
  };
  dlg_.reset();  // one menu bar at a time
  for (const Case& c : {Case{115, {587, 414}}, Case{100, {510, 360}}}) {
    SCOPED_TRACE(c.factor);
    plat::textSizeFactor.setInt(c.factor, plat::ConfigParameter::PriorityCommandLine);
    SetupDlg dlg;
    dlg.start();
    mui::MuDialog* dialog = dlg.dialog();
    EXPECT_EQ(c.size.width, dialog->getSize().width);
    EXPECT_EQ(c.size.height, dialog->getPanelHeight());
    // The banner docked at the top, the pager below it.
    EXPECT_EQ(dlg.banner(), dialog->getChild(0));
    EXPECT_EQ(dlg.pager(), dialog->getChild(1));
    // Without the banner's image here the banner takes no height.
    EXPECT_EQ(c.size, dialog->getSize());
    EXPECT_STREQ("ploxaconnectbanner", dlg.banner()->getImageName());
    EXPECT_TRUE(dlg.banner()->hasFocus());
    EXPECT_EQ("SetupDlg", std::string(dialog->getId()));
    EXPECT_EQ("Tessaly Connect Setup", static_cast<mui::MuDialogHeadless*>(dialog)->getTitle());
    EXPECT_EQ(dlg.initialPage()->layout(), dialog->findByPath("initial"));
    EXPECT_TRUE(dlg.initialPage()->layout()->isShown());
  }
  plat::textSizeFactor.unset(plat::ConfigParameter::PriorityCommandLine, true);
}

TEST_F(SetupDlgTest, AboutItemShowsTheAboutBox) {
  EXPECT_FALSE(dlg_->aboutBox()->getDialog()->isVisible());
  // Through the automation server's command table, as a test driver would.
  EXPECT_EQ("1\n\n", mui::runMuiCommand("menubar invoke about"));
  EXPECT_TRUE(dlg_->aboutBox()->getDialog()->isVisible());
}

// The packages' error box is the toolkit's modal message box while the
// wizard runs, and only then.
TEST_F(SetupDlgTest, PackagesErrorBoxIsTheToolkitsMessageBox) {
  struct Presser : plat::Timer::Callback {
    bool handleTimeout(plat::Timer*) override {
      dialogs = mui::runMuiCommand("dialogs");
      clicked = mui::runMuiCommand("click messagebox.main.buttons.ok");
      return false;
    }
    std::string dialogs, clicked;
    plat::Timer timer{this};
  } presser;
  presser.timer.start(1);
  showErrorBox("No suitable install command found");
  EXPECT_NE(presser.dialogs.find("messagebox"), std::string::npos) << presser.dialogs;
  EXPECT_EQ(presser.clicked, "1\n\n");
  dlg_.reset();
  bool called = false;
  ErrorBoxPresenter mine = [&](const char*) { called = true; };
  setErrorBoxPresenter(mine);
  dlg_.reset(new SetupDlg());
  dlg_.reset();
  showErrorBox("after the wizard");
  EXPECT_TRUE(called) << "the wizard puts back the presenter it found";
  setErrorBoxPresenter(nullptr);
}

// What building the controller with "_CertsPem" naming a file of content
// gives: "ok" or the exception's text.
std::string withCertsPem(const std::string& content) {
  std::string file = dirs->home->file("certs.pem");
  testsupport::writeFile(file, content);
  plat::Configuration::global().set("_CertsPem", file.c_str(), 100);
  std::string result = "ok";
  try {
    SetupDlg dlg;
  } catch (const plat::Exception& e) {
    result = e.str();
  }
  plat::Configuration::global().set("_CertsPem", "", 100);
  return result;
}

TEST_F(SetupDlgTest, CertsPemOnlyWithTestFeatures) {
  dlg_.reset();  // one menu bar at a time
  TQ_IN_FRESH_PROCESS({
    // Without the key the file is not even read.
    EXPECT_EQ("ok", withCertsPem("no certificates"));
  });
  if (testsupport::testFeaturesKey().empty()) GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY";
  TQ_IN_FRESH_PROCESS({
    std::string store = std::string(os::AppInfo::getStoreRoot()) + "/ploxaconnectsetup.d";
    plat::mkDirRecursive(store.c_str());
    testsupport::writeFile(store + "/TestFeaturesEnableKey", testsupport::testFeaturesKey());
    EXPECT_EQ("No certificates found in PEM file", withCertsPem("no certificates"));
    EXPECT_EQ("ok", withCertsPem(testsupport::readFile(testsupport::testPkiFile("root.crt"))));
    EXPECT_EQ(0u, withCertsPem(std::string(16 * 1024 * 1024 + 1, '-')).rfind("Error: file is too large", 0));
  });
}

TEST_F(SetupDlgTest, AutomationSeesTheWizardAndDrivesIt) {
  mui::MuiComms comms("ploxaconnectsetup", -1, -1);
  comms.setListening(true);
  ASSERT_TRUE(comms.getEndpointName());
  std::string path = comms.getEndpointName();
  std::vector<std::string> answers;
  bool done = false;
  std::thread driver([&] {
    testsupport::MuiCommsClient client;
    if (client.connect(path)) {
      for (const char* line : {"lists SetupDlg", "state SetupDlg", "state SetupDlg.initial",
                               "click SetupDlg.initial.choosePkg", "state SetupDlg.choosePkg"})
        answers.push_back(client.ask(line));
    }
    done = true;
  });
  bool finished = pumpUntil([&] { return done; });
  driver.join();
  ASSERT_TRUE(finished);
  ASSERT_EQ(5u, answers.size());
  for (const char* line : {"banner (image)\n", "initial (layout)\n",
                           "initial.install (button)\n"})
    EXPECT_NE(std::string::npos, answers[0].find(line)) << answers[0];
  EXPECT_NE(std::string::npos, answers[1].find("size 587,414\n")) << answers[1];
  EXPECT_NE(std::string::npos, answers[2].find("shown 1\n")) << answers[2];
  EXPECT_EQ("1\n\n", answers[3]);
  EXPECT_NE(std::string::npos, answers[4].find("shown 1\n")) << answers[4];
  EXPECT_EQ("choosePkg", pageName(*dlg_));
}

}  // namespace
}  // namespace tqSetup

int main(int argc, char** argv) {
  // Never a helper: the elevation cases refuse before anything starts.
  if (argc > 1 && strcmp(argv[1], "-helper") == 0) return 1;
  return testsupport::runTests(argc, argv);
}
