#include "libs/adminhelper/AdminHelperClient.h"

#include "libs/adminhelper/HelperProtocol.h"
#include "tqcore/base/io/LogSrcViaIpc.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/CmdLineSplit.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/OutStreamV4.h"
#include "tqcore/base/tqutil/TestFeatures.h"

namespace tqSetup {

namespace {

plat::LogSrc vlog("AdminHelperClient");

// The helper's log records, written into this process's log.
plat::LogSrcViaIpc& adminLog() {
  static plat::LogSrcViaIpc src("Admin");
  return src;
}
plat::LogSrcViaIpc& registeredAdminLog = adminLog();

plat::StringParameter& adminArgsParam() {
  static plat::StringParameter param("_AdminArgs", "", "", false, nullptr, "secret");
  return param;
}
// Registered before main, so that the setting is known to the command line.
plat::StringParameter& registeredAdminArgs = adminArgsParam();

namespace proto = helperProtocol;

// Hands the lines of a command's output to its requester.
struct LinesTo : OutputLines::Sink {
  explicit LinesTo(AdminHelperClient::RunCmdCallback* cb) : cb(cb) {}
  void line(const char* bytes, size_t length) override { cb->runCmdLine(bytes, length); }
  AdminHelperClient::RunCmdCallback* cb;
};

}  // namespace

AdminHelperClient::AdminHelperClient(Callback* owner) : owner_(owner), ipc_(this, "AdminHelperClient") {
  for (const char* name : {proto::RunCmdResult, proto::RunCmdOutput, proto::GetCapsFeaturesResult,
                           proto::SvrSettingsResult, proto::HaveCloudCredsSvr,
                           proto::CopyAppResponse})
    ipc_.addReader(name, this);
}

AdminHelperClient::~AdminHelperClient() {
  launch_.reset();
  adminLog().setIpc(&ipc_, false);
}

std::vector<std::string> AdminHelperClient::helperArgs() {
  std::vector<std::string> args;
  args.push_back(os::getProgramPath().str());
  args.push_back("-helper");
  plat::String extra = adminArgsParam().getValueStr();
  if (extra.str()[0]) {
    // Any preference file of the user can set this, and its words reach a
    // root process: only a test build with the test features on honours it.
    if (tqutil::testFeaturesEnabled()) {
      plat::CStrVector words;
      plat::splitCommandLine(extra.str(), words);
      for (const char* word : words)
        args.push_back(word ? word : "");
    } else {
      vlog.info("Ignoring _AdminArgs: test features are off");
    }
  }
  plat::StringParameter* locale = plat::Configuration::global().getStringParam("Locale");
  args.push_back(std::string("-Locale=") + (locale ? locale->getValueStr().str() : ""));
  return args;
}

void AdminHelperClient::launchHelper() {
  if (launch_) {
    vlog.info("already %s", "launching");
    return;
  }
  if (ipc_.isConnected()) {
    vlog.info("already %s", "launched");
    owner_->helperReady();
    return;
  }
  vlog.info("Starting helper");
  try {
    os::LaunchProcess::Config cfg;
    cfg.args = helperArgs();
    cfg.elevate = true;
    // The helper never opens a window: the display stays out of its
    // elevated environment.
    cfg.unsetEnv = {"DISPLAY", "XAUTHORITY"};
    launch_.reset(new os::LaunchWithPipe(cfg));
    launch_->start(this);
  } catch (const plat::Exception& e) {
    launch_.reset();
    vlog.error("launch error: %s", e.displayText().str());
    owner_->elevationFailed(e);
  }
}

void AdminHelperClient::launched(io::IoPtr& io) {
  // Called from the launch's own timer, which touches nothing of it after
  // this call.
  launch_.reset();
  if (!io) {
    vlog.debug("NOT launched");
    owner_->elevationFailed(HelperError());
    return;
  }
  vlog.debug("launched");
  ipc_.accept(io.release());
  adminLog().setIpc(&ipc_, true);
  owner_->helperReady();
}

void AdminHelperClient::closed(io::MsgIpc&) {
  vlog.error("Helper process died");
  // Requests still outstanding are never answered now. The running
  // command's last line still reaches its requester, before the owner,
  // who may delete this object.
  RunCmdCallback* cb = runCmdCb_;
  runCmdCb_ = nullptr;
  getCapsFeaturesCb_ = nullptr;
  svrSettingsCb_ = nullptr;
  copyAppCb_ = nullptr;
  if (cb) {
    LinesTo lines(cb);
    output_.finish(lines);
  }
  owner_->elevationFailed(HelperError());
}

bool AdminHelperClient::isMsgAllowed(io::MsgIpc&, const char*, bool) {
  return true;
}

void AdminHelperClient::runCmd(const std::vector<std::string>& args, RunCmdCallback* cb) {
  if (runCmdCb_)
    plat::assertionFailed(PLAT_ASSERTION("!runCmdCb"));
  proto::checkRunCmd(args);
  output_.clear();
  runCmdCb_ = cb;
  rdr::OutStreamV4& out = ipc_.writeMsg(proto::RunCmd);
  proto::writeRunCmd(out, args);
  out.endMsg(true);
}

void AdminHelperClient::getCapsFeatures(GetCapsFeaturesCallback* cb) {
  if (getCapsFeaturesCb_)
    plat::assertionFailed(PLAT_ASSERTION("!getCapsFeaturesCb"));
  getCapsFeaturesCb_ = cb;
  ipc_.writeMsg(proto::GetCapsFeatures).endMsg(true);
}

void AdminHelperClient::svrSettings(const std::map<std::string, std::string>& settings,
                                    SvrSettingsCallback* cb) {
  if (svrSettingsCb_)
    plat::assertionFailed(PLAT_ASSERTION("!svrSettingsCb"));
  proto::checkSvrSettings(settings);
  svrSettingsCb_ = cb;
  rdr::OutStreamV4& out = ipc_.writeMsg(proto::SvrSettings);
  proto::writeSvrSettings(out, settings);
  out.endMsg(true);
}

void AdminHelperClient::copyApp(const std::string& sourceDir, const std::string& appName,
                                CopyAppCallback* cb) {
  if (copyAppCb_)
    plat::assertionFailed(PLAT_ASSERTION("!copyAppCb"));
  proto::checkCopyApp(sourceDir, appName);
  copyAppCb_ = cb;
  rdr::OutStreamV4& out = ipc_.writeMsg(proto::CopyApp);
  proto::writeCopyApp(out, sourceDir, appName);
  out.endMsg(true);
}

void AdminHelperClient::cancel() {
  launch_.reset();
  RunCmdCallback* cb = runCmdCb_;
  runCmdCb_ = nullptr;
  getCapsFeaturesCb_ = nullptr;
  svrSettingsCb_ = nullptr;
  copyAppCb_ = nullptr;
  if (ipc_.isConnected())
    ipc_.writeMsg(proto::RunCmdCancel).endMsg(true);
  if (cb) {
    LinesTo lines(cb);
    output_.finish(lines);
  }
}

namespace {

// Takes the replies of requesters that went away.
struct Discard : AdminHelperClient::RunCmdCallback,
                 AdminHelperClient::GetCapsFeaturesCallback,
                 AdminHelperClient::CopyAppCallback {
  void runCmdDone(int, const plat::Exception&) override {}
  void runCmdLine(const char*, size_t) override {}
  void capsFeaturesResult(const plat::Exception&, const std::set<std::string>&) override {}
  void copyAppDone(const std::string&) override {}
};
Discard discard;

}  // namespace

void AdminHelperClient::forget(RunCmdCallback* cb) {
  // Called from the requester's destructor: its line under way is
  // dropped, not handed to an object half gone.
  if (cb && runCmdCb_ == cb) {
    runCmdCb_ = &discard;
    output_.clear();
  }
}

void AdminHelperClient::forget(GetCapsFeaturesCallback* cb) {
  if (cb && getCapsFeaturesCb_ == cb) getCapsFeaturesCb_ = &discard;
}

void AdminHelperClient::forget(CopyAppCallback* cb) {
  if (cb && copyAppCb_ == cb) copyAppCb_ = &discard;
}

bool AdminHelperClient::handleMessage(const char* name, rdr::InStream& body, io::MsgIpc&) {
  // Each body is decoded whole before anything changes: a read that runs
  // short is repeated with the whole body later. A callee may delete this
  // object, so nothing of it is touched after a call.
  std::string msg = name;
  if (msg == proto::RunCmdResult) {
    proto::CmdResult result = proto::readRunCmdResult(body);
    RunCmdCallback* cb = runCmdCb_;
    runCmdCb_ = nullptr;
    if (cb) {
      // The last line first: runCmdDone is the last call.
      LinesTo lines(cb);
      output_.finish(lines);
      cb->runCmdDone(result.status, result.error);
    }
  } else if (msg == proto::RunCmdOutput) {
    // Output after the result has no requester and is dropped.
    std::string output = proto::readRunCmdOutput(body);
    if (RunCmdCallback* cb = runCmdCb_) {
      cb->runCmdOutput(output.size(), output.data());
      LinesTo lines(cb);
      output_.add(output.data(), output.size(), lines);
    }
  } else if (msg == proto::GetCapsFeaturesResult) {
    std::set<std::string> features;
    HelperError error = proto::readGetCapsFeaturesResult(body, features);
    GetCapsFeaturesCallback* cb = getCapsFeaturesCb_;
    getCapsFeaturesCb_ = nullptr;
    if (cb)
      cb->capsFeaturesResult(error, features);
  } else if (msg == proto::SvrSettingsResult) {
    HelperError error = proto::readSvrSettingsResult(body);
    SvrSettingsCallback* cb = svrSettingsCb_;
    svrSettingsCb_ = nullptr;
    if (cb)
      cb->svrSettingsDone(error);
  } else if (msg == proto::CopyAppResponse) {
    // Invalid UTF-8 comes back repaired; an overlong answer throws, and the
    // channel closes as for any malformed reply.
    std::string error = proto::readCopyAppResponse(body);
    CopyAppCallback* cb = copyAppCb_;
    copyAppCb_ = nullptr;
    if (cb)
      cb->copyAppDone(error);
  } else if (msg == proto::HaveCloudCredsSvr) {
    haveCloudCredsSvr_ = proto::readHaveCloudCredsSvr(body);
  }
  return true;
}

}  // namespace tqSetup
