#include "libs/adminhelper/AdminHelper.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "libs/hosted/BedValue.h"
#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/smisc/CtrlCommsClient.h"
#include "libs/adminhelper/AllowedCommand.h"
#include "libs/adminhelper/AppCopy.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "libs/adminhelper/SystemNames.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/LogDestIpc.h"
#include "tqcore/base/io/LoggedValue.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/os/Users.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/Exceptions.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"
#include "tqcore/base/tqutil/FileConfigValues.h"
#include "tqcore/base/tqutil/StorePath.h"

namespace tqSetup {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("AdminHelper");
  return src;
}
plat::LogSrc& registeredLogSrc = logSrc();

namespace proto = helperProtocol;

const char* const CredentialsFile = "CloudCredentials.bed";

HelperError errorOf(const plat::Exception& e) { return HelperError(e.str(), e.typeName()); }

bool serverHasCredentials() {
  try {
    plat::String dir = os::PersistentStoreFile::getStoreDir(smisc::kServerApp);
    return plat::fileExists(tqutil::joinStorePath(dir.str(), CredentialsFile).str());
  } catch (const plat::Exception& e) {
    logSrc().error("No server store: %s", e.str());
    return false;
  }
}

// The caps features of the installed server's team; throws when there are
// no credentials or they do not decode.
std::set<std::string> readCapsFeatures() {
  hostedremoteaccess::CredentialsStore store(&hostedremoteaccess::productStore(smisc::kServerApp), false);
  hosted::BedPtr value = store.read();
  if (!value) throw plat::Exception("Server is not cloud joined");
  hostedremoteaccess::SCredentialsData credData = hostedremoteaccess::SCredentialsData::read(*value);
  if (credData.team.capsFeatures.size() >= 65536)
    throw PLAT_ASSERTION("credData.team.capsFeatures.size() < 65536");
  return credData.team.capsFeatures;
}

// The settings the wizard's settings page sends: the only ones of root's
// server that the helper writes.
const char* const AllowedSettings[] = {"Authentication", "EnableAnalytics", "EnableAutoUpdateChecks", "Password"};

// Refuses the whole request at the first setting outside AllowedSettings.
void checkSettingNames(const std::map<std::string, std::string>& settings) {
  for (const auto& setting : settings) {
    bool allowed = false;
    for (const char* name : AllowedSettings) allowed = allowed || setting.first == name;
    if (!allowed) throw plat::ExceptionFmt("Setting not allowed: %.200s", setting.first.c_str());
  }
}

// The user and group of the process at the other end of the pipe (the
// wizard); null when the pipe cannot tell (no local socket).
std::unique_ptr<os::PeerCred> peerOf(io::Io* pipe) {
  io::FdIo* fdIo = dynamic_cast<io::FdIo*>(pipe);
  if (!fdIo) return nullptr;
  try {
    return std::unique_ptr<os::PeerCred>(new os::PeerCred(os::getPeerCred(fdIo->fd)));
  } catch (const plat::Exception& e) {
    logSrc().error("The wizard's user is unknown: %s", e.str());
    return nullptr;
  }
}

// Tells root's running server, over its control channel, to reread its
// settings. Throws when there is none or it does not answer in time.
void reloadServer() {
  smisc::CtrlCommsClientHelper server(smisc::ctrlCommsPath(smisc::kServiceUser, smisc::kServerApp).str(),
                                      os::Uid(uint32_t(0)));
  server.reload();
}

// "CopyApp" as root: only the viewer's bundle, only from a mounted volume.
void copyAppAsRoot(const std::string& sourceDir, const std::string& appName) {
  if (appName != "Ploxa Viewer.app")
    throw plat::ExceptionFmt("Not the viewer app: \"%.200s\"", appName.c_str());
  char resolved[PATH_MAX];
  if (!realpath(sourceDir.c_str(), resolved))
    throw plat::SystemExceptionFmt("realpath(%.200s)", errno, sourceDir.c_str());
  const char* volumes = systemNames().volumes;
  size_t n = strlen(volumes);
  if (strncmp(resolved, volumes, n) != 0 || !resolved[n] || !plat::isDir(resolved))
    throw plat::ExceptionFmt("Not a folder under %s: \"%.200s\"", volumes, sourceDir.c_str());
  copyApp(resolved, systemNames().applications, appName.c_str());
}

}  // namespace

std::string AdminHelper::settingLogLine(const std::string& name, const std::string& value) {
  return "Set '" + name + "'='" + io::loggedValue(name, value) + "'";
}

AdminHelper::AdminHelper(io::Io* pipe) : ipc_(this, "AdminHelper"), requester_(peerOf(pipe)), drainTimer_(this) {
  for (const char* name : {proto::RunCmd, proto::RunCmdCancel, proto::GetCapsFeatures, proto::SvrSettings,
                           proto::CopyApp})
    ipc_.addReader(name, this);
  plat::LogDestIpc::instance().setIpc(&ipc_);
  ipc_.accept(pipe);
  rdr::OutStreamV4& out = ipc_.writeMsg(proto::HaveCloudCredsSvr);
  proto::writeHaveCloudCredsSvr(out, serverHasCredentials());
  out.endMsg(true);
}

AdminHelper::~AdminHelper() {
  plat::LogDestIpc::instance().setIpc(nullptr);
  drainTimer_.cancel();
  runCmdIo_.reset();
  // A command still running (the server's status dialog) outlives the
  // helper; the reaper takes it.
  if (procMon_) os::addPidToReap(procMon_->release());
  procMon_.reset();
  ipc_.close(false);
}

void AdminHelper::closed(io::MsgIpc&) {
  os::AppLoop::quit(0);
}

bool AdminHelper::isMsgAllowed(io::MsgIpc&, const char*, bool) {
  return true;
}

bool AdminHelper::handleMessage(const char* name, rdr::InStream& body, io::MsgIpc&) {
  logSrc().debug("read message %s", name);
  std::string msg = name;
  try {
    if (msg == proto::RunCmd)
      runCmd(body);
    else if (msg == proto::RunCmdCancel)
      runCmdCancel();
    else if (msg == proto::GetCapsFeatures)
      getCapsFeatures();
    else if (msg == proto::SvrSettings)
      svrSettings(body);
    else if (msg == proto::CopyApp)
      copyApp(body);
  } catch (const rdr::BlockException&) {
    // The body is not all there yet: the call is repeated with all of it.
    throw;
  } catch (const plat::Exception& e) {
    logSrc().error("Error in %s: %s", name, e.str());
  }
  return true;
}

// ---- "RunCmd" ----

void AdminHelper::runCmd(rdr::InStream& body) {
  // Each request is read whole before anything is done, so that a body
  // that arrives in pieces is acted on once.
  std::vector<std::string> args;
  try {
    args = proto::readRunCmd(body);
    if (args.empty()) throw plat::Exception("Command not allowed");
    if (procMon_ || command_) throw plat::Exception("A command is already running");
    // The files a command names are read with the wizard's rights only.
    if (!requester_) throw plat::Exception("The wizard's user is unknown");
    std::unique_ptr<AllowedCommand> command(new AllowedCommand(args, *requester_));
    os::LaunchProcess::Config cfg;
    cfg.args = command->args();
    os::LaunchProcess process(cfg);
    // The helper's own descriptors 0 and 1 are the wizard's pipe.
    process.redirectFile(true, 0, "/dev/null", false);
    io::IoPtr output = process.startWithPipeIo({1, 2});
    logSrc().info("Running %s", cfg.args[0].c_str());
    procMon_ = process.detach(this);
    command_ = std::move(command);
    exited_ = false;
    runCmdIo_ = std::move(output);
    runCmdIo_->setHandler(this);
  } catch (const rdr::BlockException&) {
    throw;
  } catch (const plat::Exception& e) {
    logSrc().error("Error running cmd: %s", e.str());
    rdr::OutStreamV4& out = ipc_.writeMsg(proto::RunCmdResult);
    proto::writeRunCmdFailed(out, e);
    out.endMsg(true);
  }
}

void AdminHelper::ioReadable(io::Io& io) {
  rdr::InStream* in = io.getInStream();
  try {
    for (;;) {
      if (in->nUnread() == 0 && !in->check(false, 1)) return;
      int n = std::min(in->nUnread(), int(proto::MaxOutputChunk));
      const uint8_t* data = in->getPtr();
      rdr::OutStreamV4& out = ipc_.writeMsg(proto::RunCmdOutput);
      proto::writeRunCmdOutput(out, data, size_t(n));
      out.endMsg(true);
      in->setPtr(data + n);
      // Sent bytes are consumed: a later read that finds nothing must not
      // rewind to before them.
      in->setCheckpoint();
    }
  } catch (const rdr::EndOfStream&) {
  } catch (const plat::Exception& e) {
    logSrc().error("Reading command output: %s", e.str());
  }
  closeOutput();
  finishCommand();
}

void AdminHelper::ioWritable(io::Io&) {}

void AdminHelper::ioShutdown(io::Io&) {
  logSrc().debug("ioShutdown");
  // The connection is gone already: only forget it.
  (void)runCmdIo_.release();
  finishCommand();
}

void AdminHelper::processExited(os::ProcessMonitor*, int status) {
  procMon_.reset();
  exited_ = true;
  exitStatus_ = status;
  if (runCmdIo_) drainTimer_.start(OutputDrainMs);
  finishCommand();
}

bool AdminHelper::handleTimeout(plat::Timer*) {
  logSrc().info("Command output still open after its exit: result sent");
  closeOutput();
  finishCommand();
  return false;
}

void AdminHelper::closeOutput() {
  runCmdIo_.reset();
}

void AdminHelper::finishCommand() {
  if (!exited_ || runCmdIo_) return;
  drainTimer_.cancel();
  exited_ = false;
  command_.reset();
  rdr::OutStreamV4& out = ipc_.writeMsg(proto::RunCmdResult);
  proto::writeRunCmdResult(out, exitStatus_);
  out.endMsg(true);
}

void AdminHelper::runCmdCancel() {
  if (!procMon_ && !command_) return;
  if (procMon_) {
    procMon_->kill(SIGTERM);
    os::addPidToReap(procMon_->release());
    procMon_.reset();
  }
  drainTimer_.cancel();
  closeOutput();
  exited_ = false;
  command_.reset();
}

// ---- The other requests ----

void AdminHelper::getCapsFeatures() {
  std::set<std::string> features;
  std::unique_ptr<HelperError> error;
  try {
    features = readCapsFeatures();
  } catch (const plat::Exception& e) {
    logSrc().debug("Unable to read credentials: %s", e.displayText().str());
    error.reset(new HelperError(errorOf(e)));
    features.clear();
  }
  rdr::OutStreamV4& out = ipc_.writeMsg(proto::GetCapsFeaturesResult);
  proto::writeGetCapsFeaturesResult(out, error.get(), features);
  out.endMsg(true);
}

void AdminHelper::svrSettings(rdr::InStream& body) {
  std::unique_ptr<HelperError> error;
  try {
    std::map<std::string, std::string> settings = proto::readSvrSettings(body);
    checkSettingNames(settings);
    for (const auto& setting : settings)
      logSrc().debug("%s", settingLogLine(setting.first, setting.second).c_str());
    try {
      // It holds the pass phrase's hash: the file is root's alone.
      tqutil::setFileConfigValues(tqutil::pathInStoreRoot(smisc::kServerApp), settings,
                                  plat::FilePtr::FlagPrivate);
    } catch (const plat::Exception& e) {
      logSrc().error("Failed to apply changes: %s", e.displayText().str());
      error.reset(new HelperError(errorOf(e)));
    }
    // Whatever was written, the running server rereads its settings; no
    // server, or one that does not answer, is no failure here.
    try {
      reloadServer();
    } catch (const plat::Exception&) {
    }
  } catch (const rdr::BlockException&) {
    throw;
  } catch (const plat::Exception& e) {
    logSrc().error("Error in %s: %s", proto::SvrSettings, e.str());
    error.reset(new HelperError(errorOf(e)));
  }
  rdr::OutStreamV4& out = ipc_.writeMsg(proto::SvrSettingsResult);
  proto::writeSvrSettingsResult(out, error.get());
  out.endMsg(true);
}

void AdminHelper::copyApp(rdr::InStream& body) {
  std::string failure;
  try {
    std::string sourceDir, appName;
    proto::readCopyApp(body, sourceDir, appName);
    copyAppAsRoot(sourceDir, appName);
  } catch (const rdr::BlockException&) {
    throw;
  } catch (const plat::Exception& e) {
    logSrc().error("Error copying app: %s", e.str());
    failure = e.str();
  }
  rdr::OutStreamV4& out = ipc_.writeMsg(proto::CopyAppResponse);
  proto::writeCopyAppResponse(out, failure);
  out.endMsg(true);
}

}  // namespace tqSetup
