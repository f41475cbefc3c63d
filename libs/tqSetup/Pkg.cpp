/*
 * Downloads a package into a work file, checks it, installs it through the admin helper, and later
 * redeems a ticket for a token that it applies. A download runs startDownload, then the HTTP
 * request's callbacks, then downloadCb_. An install runs install, runInstall, the helper's runCmd
 * reports, finishInstall with postInstall, then installCb_. A token runs getToken, the redeemer,
 * ticketRedeemed and applyToken, then applyTokenCb_. Each start method sets its callback before
 * the work it starts can report. PkgSvr joins the server through the helper and then asks for caps
 * features. PkgVwr checks a disk image, copies its app itself or through the helper, and marks the
 * licence accepted.
 */
#include "libs/tqSetup/Pkg.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "libs/adminhelper/AppCopy.h"
#include "libs/tqSetup/ErrorBox.h"
#include "libs/adminhelper/HelperProtocol.h"
#include "libs/adminhelper/InstallCommand.h"
#include "libs/adminhelper/SystemNames.h"
#include "libs/tqSetup/TqSetupTranslations.h"
#include "libs/tqSetup/WorkDirs.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/os/Users.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/ParameterAlias.h"
#include "tqcore/base/rdr/JsonValue.h"
#include "tqcore/base/tqutil/FileConfigValues.h"
#include "tqcore/base/tqutil/StorePath.h"

namespace tqSetup {


namespace {

plat::LogSrc vlog("Pkg");
plat::LogSrc svrLog("PkgSvr");
plat::LogSrc vwrLog("PkgVwr");

// Function-local statics: each parameter is built on its first call, so the aliases below, which
// take its address during static initialisation, never see one that is not yet built.
plat::BoolParameter& noInstallParam() {
  static plat::BoolParameter param(
      "_NoInstall", "Dry run: the server installer runs behind /bin/echo, the viewer is not copied",
      false, true);
  return param;
}
plat::StringParameter& svrUriParam() {
  static plat::StringParameter param("_SvrUri", "Download URI of the server installer", "", true,
                                     nullptr, "address");
  return param;
}
plat::StringParameter& vwrUriParam() {
  static plat::StringParameter param("_VwrUri", "Download URI of the viewer disk image", "", true,
                                     nullptr, "address");
  return param;
}
// Referenced here so that the linker keeps the registrations.
plat::BoolParameter& registeredNoInstall = noInstallParam();
plat::ParameterAlias svrUriAlias("SvrUri", &svrUriParam());
plat::ParameterAlias vwrUriAlias("VwrUri", &vwrUriParam());
const intptr_t registeredTexts = registerTranslations(intptr_t(0));

const char* const NoInstallCmdText = "No suitable install command found";
const char* const ViewerApp = "Ploxa Viewer.app";
// The viewer's configuration file in the user's store directory.
const char* const ViewerConfig = "ploxaviewer";

// The part of uri's path after its last "/"; empty, "." and ".." throw.
std::string fileNameOf(const std::string& uri) {
  io::EndpointUri parsed;
  parsed.parse(uri.c_str());
  std::string path = parsed.path.str();
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    throw plat::Exception(0, "No file name in download URI");
  return name;
}

bool endsWith(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string joinDir(const char* dir, const char* name) {
  std::string d = dir;
  // Avoids a doubled slash when dir already ends in one; an empty dir gives "/" followed by name.
  if (!d.empty() && d.back() == '/') return d + name;
  return d + "/" + name;
}

}  // namespace

Pkg::Pkg(AdminHelperClient* helperClient, http::HttpClient* httpClient, const char* uri,
         const char* name)
    : helperClient_(helperClient), httpClient_(httpClient), name_(name ? name : ""),
      uri_(uri) {}

// The helper could otherwise report to a deleted package; the cast picks which of Pkg's callback
// registrations is dropped.
Pkg::~Pkg() { helperClient_->forget(static_cast<AdminHelperClient::RunCmdCallback*>(this)); }

void Pkg::startDownload(DownloadCallback* cb) {
  vlog.info("Downloading %s from %s", name_.c_str(), uri_.c_str());
  downloadCb_ = cb;
  try {
    // The previous download is destroyed before the next one is built, so two never exist at once.
    download_.reset();
    download_.reset(new Download(this, *httpClient_, uri_.raw().c_str()));
  } catch (plat::Exception& e) {
    vlog.error("Error starting download: %s", e.displayText().str());
    // A failure to start is reported through the same callback, before startDownload returns.
    downloadCb_->downloadDone(this, e);
  }
}

bool Pkg::acceptStatus(http::HttpRequest*, int status) { return status == 200; }

void Pkg::requestDone(http::HttpRequest* request) {
  // Full progress is reported first, so the bar fills even when no total was ever known.
  downloadCb_->downloadProgress(this, 1, 1);
  try {
    http::SharedBody body = request->getResponseBody();
    std::string name = fileNameOf(uri_.raw());
    // A response with no body is written as an empty file, with no data pointer.
    size_t length = body ? size_t(body->length()) : 0;
    file_ = writeWorkFile(name.c_str(), length, length ? body->data() : nullptr);
    vlog.info("Wrote %s (%zu bytes)", file_.c_str(), length);
    checkFile();
  } catch (plat::Exception& e) {
    vlog.error("Error getting file: %s", e.displayText().str());
    downloadCb_->downloadDone(this, e);
    return;
  }
  // Outside the try, so an exception thrown by the callback itself is not caught here and reported
  // as a second downloadDone.
  downloadCb_->downloadDone(this, plat::Exception(nullptr));
}

void Pkg::requestFailed(http::HttpRequest*, const plat::Exception& error) {
  vlog.error("HTTP error: %s", error.displayText().str());
  downloadCb_->downloadDone(this, error);
}

void Pkg::requestProgress(http::HttpRequest*, int64_t received, int64_t total) {
  downloadCb_->downloadProgress(this, received, total);
}

void Pkg::checkFile() {
  // Without an install command, the error box is shown and the throw reaches requestDone's catch,
  // which reports it as a download failure.
  if (!getInstallCommand(file_.c_str()).empty()) return;
  const char* text = LOC_TR("tqSetup_error_no_install_cmd");
  showErrorBox(text);
  throw plat::Exception(text);
}

// The first argument is not used; only searchDirs_ is searched.
std::string Pkg::findExecutable(const char*, const char* exeName) {
  plat::CStrVector dirs;
  for (const std::string& d : searchDirs_) dirs.add(d.c_str());
  plat::String found = plat::findFileInDirs(dirs, exeName);
  return found.str();
}

void Pkg::install(InstallCallback* cb) {
  vlog.info("Installing %s from %s", name_.c_str(), file_.c_str());
  installCb_ = cb;
  // Errors thrown while starting become installDone with their text, so the callback sees one path
  // for every failure.
  try {
    runInstall();
  } catch (plat::Exception& e) {
    vlog.error("doInstall failed: %s", e.displayText().str());
    installCb_->installDone(this, e.str());
  }
}

void Pkg::runInstall() {
  std::vector<std::string> cmd = getInstallCommand(file_.c_str());
  if (cmd.empty()) throw plat::Exception(NoInstallCmdText);
  // In a dry run, /bin/echo is run with the install command as its arguments, so the command is
  // printed instead of run.
  if (noInstallParam().getValue()) cmd.insert(cmd.begin(), "/bin/echo");
  helperClient_->runCmd(cmd, this);
}

bool Pkg::postInstall() { return false; }

void Pkg::runCmdDone(int status, const plat::Exception& error) {
  // A helper error comes first; next a nonzero exit status becomes the formatted error-code text;
  // only exit status 0 goes on to postInstall.
  if (!HelperError::isSuccess(error)) {
    vlog.error("install pkg error: %s", error.displayText().str());
    finishInstall(error.str());
    return;
  }
  vlog.info("Install %s done, rc %d", name_.c_str(), status);
  if (status != 0) {
    plat::String text = loc::formatArgs(LOC_TR_RAW("tqSetup_install_errorcode_fmt"),
                                        loc::FormatArgs().addInt(status));
    finishInstall(text.str());
    return;
  }
  finishInstall(nullptr);
}

void Pkg::finishInstall(const char* text) {
  if (text) {
    installCb_->installDone(this, text);
    return;
  }
  bool later;
  try {
    // True means the subclass will call installDone itself later; the base returns false, so
    // success is reported at once.
    later = postInstall();
  } catch (plat::Exception& e) {
    vlog.error("postInstall failed: %s", e.displayText().str());
    installCb_->installDone(this, e.str());
    return;
  }
  if (!later) installCb_->installDone(this, nullptr);
}

void Pkg::runCmdOutput(size_t length, const char* bytes) {
  installCb_->installOutput(this, length, bytes);
}

void Pkg::runCmdLine(const char* bytes, size_t length) {
  // With its length: the filter reads the line whole, a NUL in it too.
  vlog.logBytes(100, bytes, length);
}

void Pkg::getToken(ApplyTokenCallback* cb, hostedremoteaccess::CapsClient* capsClient,
                   const std::map<std::string, std::string>& tickets) {
  vlog.info("Getting token for %s", name_.c_str());
  applyTokenCb_ = cb;
  try {
    auto it = tickets.find(ticketName_);
    // A missing or empty ticket throws, and the catch reports it through applyTokenDone.
    if (it == tickets.end() || it->second.empty())
      throw plat::Exception(0, "No ticket for %s", ticketName_.c_str());
    redeemer_.reset();
    redeemer_.reset(new hostedremoteaccess::TicketRedeemer(capsClient, this));
    redeemer_->redeem(it->second.c_str());
  } catch (plat::Exception& e) {
    vlog.error("Error starting ticket redeem: %s", e.displayText().str());
    applyTokenCb_->applyTokenDone(this, e);
  }
}

void Pkg::ticketRedeemed(plat::JsonObject& result) {
  plat::JsonPtr type = result.getOptional("type");
  plat::JsonPtr value = result.getOptional("value");
  // Both fields must be JSON strings and the type must equal tokenType_, or the redeem counts as
  // failed.
  auto* typeStr = type ? dynamic_cast<plat::JsonString*>(type.get()) : nullptr;
  auto* valueStr = value ? dynamic_cast<plat::JsonString*>(value.get()) : nullptr;
  if (!typeStr || !valueStr || tokenType_ != typeStr->str()) {
    vlog.error("Unexpected ticket redeem type: %s", typeStr ? typeStr->str() : "(none)");
    applyTokenDone(plat::Exception("Bad ticket redeem type"));
    return;
  }
  token_.assign(valueStr->str());
  // The length runs up to the first NUL of the token text.
  tokenLength_ = strlen(token_.str());
  vlog.info("Got %s token (%zu bytes)", typeStr->str(), tokenLength_);
  try {
    applyToken();
  } catch (plat::Exception& e) {
    vlog.error("Error applying token: %s", e.displayText().str());
    applyTokenDone(e);
  }
}

void Pkg::ticketRedeemFailed(const plat::Exception& error) {
  vlog.error("Error redeeming ticket: %s", error.displayText().str());
  applyTokenDone(error);
}

void Pkg::applyTokenDone(const plat::Exception& error) {
  applyTokenCb_->applyTokenDone(this, error);
}

// ---- server

std::set<std::string> PkgSvr::capsFeatures;

// joinHelper_ goes on after its command finishes; statusHelper_ only logs.
PkgSvr::PkgSvr(AdminHelperClient* helperClient, http::HttpClient* httpClient)
    : Pkg(helperClient, httpClient, svrUriParam().getValue().str(), "Tessaly Server"),
      joinHelper_(this, true), statusHelper_(this, false) {
  ticketName_ = "server";
  tokenType_ = "server-join";
  searchDirs_.push_back(systemNames().serverDir);
}

// Each of the three helper registrations is dropped, and any leftover token file is removed.
PkgSvr::~PkgSvr() {
  helperClient_->forget(&joinHelper_);
  helperClient_->forget(&statusHelper_);
  helperClient_->forget(static_cast<AdminHelperClient::GetCapsFeaturesCallback*>(this));
  removeTokenFile();
}

void PkgSvr::removeTokenFile() {
  if (tokenFile_.empty()) return;
  // A file that is already gone is not an error; the path is cleared, so a second call does
  // nothing.
  if (::unlink(tokenFile_.c_str()) != 0 && errno != ENOENT)
    svrLog.error("Cannot remove %s: %s", tokenFile_.c_str(), strerror(errno));
  tokenFile_.clear();
}

void PkgSvr::launch() {
  std::string exe = findExecutable("Ploxa Server", "zivuzuderiz");
  if (exe.empty()) throw plat::Exception("No server executable found");
  svrLog.info("Showing server status dialog");
  // The status command's result is only logged, through statusHelper_.
  helperClient_->runCmd({exe, "-service", "-showexistingstatus"}, &statusHelper_);
}

void PkgSvr::applyToken() {
  svrLog.info("Applying join token");
  std::string exe = findExecutable("Ploxa Server", "zivuzuderiz");
  if (exe.empty()) throw plat::Exception("No server exe found");
  svrLog.info("Joining server to cloud");
  // Any earlier token file is removed before a new one is written.
  removeTokenFile();
  tokenFile_ = writeWorkFile("svrToken", tokenLength_, token_.str());
  svrLog.info("Wrote join token to %s (%zu bytes)", tokenFile_.c_str(), tokenLength_);
  helperClient_->runCmd({exe, "-service", "-joincloud", tokenFile_}, &joinHelper_);
}

void PkgSvr::RunCmdHelper::runCmdLine(const char* bytes, size_t length) {
  svrLog.logBytes(100, bytes, length);
}

void PkgSvr::RunCmdHelper::runCmdDone(int status, const plat::Exception& error) {
  // A nonzero exit status is only logged; only a helper error counts as a failure.
  bool failed = !HelperError::isSuccess(error);
  if (failed)
    svrLog.error("RunCmd failed: %s", error.displayText().str());
  else
    svrLog.log(100, "RunCmd exit status %d", status);
  if (!join_) return;
  if (failed) {
    pkg_->applyTokenDone(error);
    return;
  }
  // On success the token file is no longer needed, and capsFeaturesResult finishes the token step.
  pkg_->removeTokenFile();
  pkg_->helperClient_->getCapsFeatures(pkg_);
}

void PkgSvr::capsFeaturesResult(const plat::Exception& error,
                                const std::set<std::string>& features) {
  // A static shared by every PkgSvr, stored even when error is set.
  capsFeatures = features;
  applyTokenDone(error);
}

// ---- viewer

PkgVwr::PkgVwr(AdminHelperClient* helperClient, http::HttpClient* httpClient)
    : Pkg(helperClient, httpClient, vwrUriParam().getValue().str(), "Tessaly Viewer") {
  ticketName_ = "viewer";
  tokenType_ = "viewer-session";
}

PkgVwr::~PkgVwr() {
  helperClient_->forget(static_cast<AdminHelperClient::CopyAppCallback*>(this));
  dmg_.reset();
}

void PkgVwr::checkFile() {
  // The file must end in ".dmg" and the image's app must have the expected name before any install
  // is tried.
  if (!endsWith(file_, ".dmg")) throw plat::Exception("Expected DMG for viewer package");
  std::unique_ptr<DmgExtract> dmg(new DmgExtract(file_.c_str()));
  dmg_ = std::move(dmg);
  if (strcmp(dmg_->appName(), ViewerApp) != 0) throw plat::Exception("Bad name for viewer app");
  const char* apps = systemNames().applications;
  std::string app = joinDir(apps, ViewerApp);
  // Not writable means the applications directory cannot be written, or the app already exists
  // there and cannot be written; an app that is not there yet (ENOENT) depends on the directory
  // alone.
  bool noWrite = ::access(apps, W_OK) != 0 ||
                 (::access(app.c_str(), W_OK) != 0 && errno != ENOENT);
  try {
    os::UserInfo user = os::getUserInfo(false, nullptr, os::Uid(uint32_t(geteuid())));
    os::GroupInfo group = os::getGroupInfo(systemNames().adminGroup, 0);
    bool member = os::isUserInGroup(user.pw.pw_name, systemNames().adminGroup);
    needsHelper_ = noWrite || !member;
  } catch (plat::Exception& e) {
    // If the lookup throws, needsHelper_ keeps the value it had.
    vwrLog.error("Failed to test for admin group: %s", e.displayText().str());
  }
}

void PkgVwr::runInstall() {
  // In a dry run nothing is copied, but finishInstall still runs postInstall.
  if (!noInstallParam().getValue()) {
    if (!dmg_) throw plat::Exception("No viewer image mounted");
    if (needsHelper_) {
      // Through the helper the result arrives later in copyAppDone, so this path returns without
      // finishing.
      helperClient_->copyApp(dmg_->mountPoint(), dmg_->appName(), this);
      return;
    }
    copyApp(dmg_->mountPoint(), systemNames().applications, dmg_->appName());
  }
  finishInstall(nullptr);
}

void PkgVwr::copyAppDone(const std::string& error) {
  // With no installCb_, no install was started here, so the result is dropped.
  if (!installCb_) return;
  finishInstall(error.empty() ? nullptr : error.c_str());
}

bool PkgVwr::postInstall() {
  const char* root = os::AppInfo::getStoreRoot();
  if (!root || !*root) throw plat::Exception("Store root not set");
  // A user who never ran a product of the suite has no store yet.
  plat::mkDirRecursive(root, true);
  plat::String path = tqutil::pathInStoreRoot(ViewerConfig);
  tqutil::setFileConfigValue(path, "EulaAccepted", "true");
  vwrLog.info("Set EulaAccepted in %s", path.str());
  return false;
}

// Nothing is applied now; the token stays in token_ for launch.
void PkgVwr::applyToken() { applyTokenDone(plat::Exception(nullptr)); }

void PkgVwr::launch() {
  std::vector<std::string> args = {systemNames().open, joinDir(systemNames().applications, ViewerApp)};
  // With a token, its work file's path is passed to the app after "--args".
  if (tokenLength_ > 0) {
    std::string path = writeWorkFile("vwrToken", tokenLength_, token_.str());
    args.push_back("--args");
    args.push_back("-signInToken");
    args.push_back(path);
  }
  os::launchProcessDetached(args);
}

}  // namespace tqSetup
