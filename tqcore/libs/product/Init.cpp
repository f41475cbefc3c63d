#include "tqcore/libs/product/Init.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/http/ProductUri.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/os/SysInfo.h"
#include "tqcore/base/os/Users.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogDestFile.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/tqutil/ConfigStoreFile.h"
#include "tqcore/base/tqutil/Usage.h"

namespace product {

namespace {

const char* const kCompany = "Tessaly";
const char* const kPathComp = "ploxa";
const char* const kSysConfigDir = "/etc/ploxa";
// The maker's web site; links to its pages follow "_ProductUri".
const char* const kMakerSite = PRODUCT_MAKER_SITE;

#if defined(__aarch64__)
const char* const kProcessor = "ARMv8-A";
#else
const char* const kProcessor = "x64";
#endif

std::string appKey;

// Replaces text when it is unset or differs.
void storeIfDiffers(plat::String& stored, const char* text) {
  if (stored.isNull() || strcmp(stored.str(), text) != 0) stored.assign(text);
}

plat::String expandHome(const char* templ) {
  plat::DString out;
  out.expandVars(templ, {}, false, true);
  return plat::String(out.str());
}

void buildProductLine() {
  plat::DString& line = tqutil::productLine;
  line = plat::DString();
  line.appendf("%s %s %s (%s)", os::AppInfo::getDisplayName(), tqutil::productVersion.str(),
               kProcessor, __DATE__ " " __TIME__);
  // __DATE__ pads a one-digit day with a blank.
  while (strstr(line.str(), "  ")) line.replaceAll("  ", " ");
}

void buildProductInfo(const char* ackLink) {
  plat::DString& info = tqutil::productInfo;
  info = plat::DString();
  for (const char* key : {"product_copyright", "product_trademarks", "product_patents"}) {
    plat::Markup::appendDivStart(info, 0, nullptr);
    plat::Markup::appendText(info, LOC_TR(key));
    info.append("</div>");
  }
  plat::String more =
      loc::formatArgs(LOC_TR_RAW("product_info_marked_up_fmt"), loc::FormatArgs().addText(ackLink));
  plat::Markup::appendColouredSpan(info, more.str(), nullptr, 120);
}

void buildBanner(const char* ackLink) {
  tqutil::productOsLine = plat::DString();
  tqutil::productOsLine.appendf("OS: %s, %s", os::getOsVersionString().str(), os::getOsDetail());
  plat::DString& banner = tqutil::productBanner;
  banner = plat::DString();
  banner.appendf("%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s", tqutil::productLine.str(),
                 LOC_TR("product_copyright"), LOC_TR("product_trademarks"),
                 LOC_TR("product_patents"), LOC_TR("product_further_info"),
                 LOC_TR("product_ack_intro"), ackLink, tqutil::productOsLine.str());
  // Log files and terminals may not show the signs.
  banner.replaceAll("\xC2\xAE", "(R)");
  banner.replaceAll("\xC2\xA9", "(C)");
  banner.replaceAll("\xE2\x84\xA2", "(TM)");
  banner.wordWrap(79, 0);
  plat::setLogBanner(banner.str());
}

// Rebuilds the banner texts in the current language.
class VersionInfoUpdater : public plat::ParameterChangedCallback {
public:
  explicit VersionInfoUpdater(const char* docVersion) : docVersion_(docVersion) {}

  void parameterChanged(plat::ConfigParameter*, int) override {
    buildProductLine();
    std::string version;
    if (!docVersion_.isNull()) {
      version = docVersion_.str();
    } else {
      version = tqutil::productVersionNumber.str();
      version = version.substr(0, version.find('.'));
    }
    plat::DString ackLink = http::productUriFormat("/docs/%s/foss.html", version.c_str());
    buildProductInfo(ackLink.str());
    buildBanner(ackLink.str());
  }

private:
  plat::String docVersion_;
};

}  // namespace

void setVersion(const char* display, const char* dotted) {
  storeIfDiffers(tqutil::productVersion, display);
  storeIfDiffers(tqutil::productVersionNumber, dotted);
}

void initIdentity(const char* programName, const char* appName, const char* displayNameKey) {
  installLogRedaction();
  registerTranslations();
  os::AppInfo::set(appName ? appName : programName, kCompany, kPathComp, displayNameKey, nullptr);
  loc::Localize::instance()->init({});
  plat::String program;
  try {
    program = os::getProgramPath();
  } catch (const plat::Exception&) {
    throw plat::Exception("Error: could not find program executable");
  }
  if (!appName) {
    std::string base = program.str();
    base = base.substr(base.rfind('/') + 1);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".exe") == 0)
      base.resize(base.size() - 4);
    os::AppInfo::setApp(base.c_str());
  }
  if (!getenv("HOME") || geteuid() == 0) {
    os::UserInfo user = os::getUserInfo(false, nullptr, os::Uid());
    setenv("HOME", user.pw.pw_dir, 1);
  }
  os::AppInfo::setSysConfigDir(kSysConfigDir);
}

void initSettings() {
  plat::String userDir = expandHome("$HOME/.ploxa");
  os::AppInfo::setUserConfigDir(userDir.str());
  appKey = std::string("/") + os::AppInfo::getApp();
  plat::mkDir(userDir.str(), true);
  plat::mkDir(os::AppInfo::getStoreRoot(), true);

  std::string programDir = os::getProgramDir().str();
  if (programDir.empty() || programDir.back() != '/') programDir += "/";
  loc::Localize::instance()->setPoDirs({userDir.str(), kSysConfigDir, programDir + kPathComp});

  if (tqutil::productVersion.isNull()) tqutil::productVersion.assign("0.1");
  if (tqutil::productVersionNumber.isNull())
    tqutil::productVersionNumber.assign(tqutil::productVersion.str());
  // The acknowledgements link of the banner is on the maker's site, so the
  // site's default comes first, and the banner follows later changes of it
  // (the configuration store, the command line) as it follows the language.
  plat::Configuration& global = plat::Configuration::global();
  global.set("_ProductUri", kMakerSite, plat::ConfigParameter::PriorityDefault);
  static VersionInfoUpdater updater(nullptr);
  static bool listening = false;
  if (!listening) {
    global.getParam("Locale")->addListener(&updater);
    global.getParam("_ProductUri")->addListener(&updater);
    listening = true;
  }
  updater.parameterChanged(nullptr, 0);
}

void installLogRedaction() {
  plat::ConfigParameter::setAddressLogFilter(&io::redactUrl);
  plat::setLogTextFilter(&io::redactAddressesIn);
}

void initLogging(const char* logSetting) {
  plat::Configuration& global = plat::Configuration::global();
  plat::String logDir = geteuid() == 0 ? plat::String("/Library/Logs")
                                       : expandHome("$HOME/Library/Logs/ploxa");
  global.set("LogDir", logDir.str(), plat::ConfigParameter::PriorityDefault);
  plat::String logFile = plat::String::format("%s.log", os::AppInfo::getApp());
  global.set("LogFile", logFile.str(), plat::ConfigParameter::PriorityDefault);
  plat::String host = os::getLocalHostName();
  plat::initLogDestStderr(os::AppInfo::getApp(), host.str());
  plat::initLogDestFile(os::AppInfo::getApp(), host.str(), false);
  global.set("Log", logSetting, plat::ConfigParameter::PriorityDefault);
}

void init(const char* programName, const char* appName, const char* displayNameKey,
          const char* logSetting, bool enableFileLog, bool readConfigStore) {
  initIdentity(programName, appName, displayNameKey);
  initSettings();
  initLogging(logSetting);
  if (readConfigStore) {
    static tqutil::ConfigStoreFile store;
    for (int level : {5, 10, 30}) store.readLevel(level);
  }
  if (enableFileLog) plat::setLogFileEnabled(true);
}

void setGroup(const char* name) {
  os::AppInfo::setGroup(name);
}

const char* getAppKey() {
  return appKey.c_str();
}

}  // namespace product
