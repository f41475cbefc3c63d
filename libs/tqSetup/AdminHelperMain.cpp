// The helper mode's entry: product initialisation as
// "ploxaconnectsetup_helper" logging to the wizard, the root check, the
// launch pipe, the helper's few own arguments, then the loop with the
// helper on the pipe until the wizard closes it.
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "libs/score/ServerMode.h"
#include "libs/tqSetup/AdminHelper.h"
#include "tqcore/base/io/LogDestIpc.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/LaunchedProcessPipe.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/tqutil/TestFeatures.h"
#include "tqcore/libs/product/Init.h"

namespace tqSetup {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("AdminHelper");
  return src;
}

// The launcher's arguments begin with one of its options or the pipe name,
// the first word that is no "-" option.
bool isLauncherArg(const char* arg) {
  for (const char* option : {"-lppDebug", "-hash", "-fork", "-nozombie"})
    if (strcmp(arg, option) == 0) return true;
  return arg[0] != '-';
}

}  // namespace

void checkHelperArgs(const std::vector<const char*>& args, bool testFeatures) {
  // Settings that name a file or folder, or steer what is written where.
  static const char* const fileSettings[] = {"Log", "LogDir", "LogFile", "_CertsPem", "_HttpHarDump",
                                             "_HostedRequestDump", "_HostedBootstrapInfoOverride", "_lppDebug"};
  static const char* const fileSuffixes[] = {"File", "Dir", "Path", "Pem", "Dump", "Log"};
  for (const char* arg : args) {
    const char* equals = strchr(arg, '=');
    const char* name = arg + (strncmp(arg, "--", 2) == 0 ? 2 : 1);
    if (arg[0] != '-' || !equals || equals == name)
      throw plat::ExceptionFmt("Argument not allowed: %.100s", arg);
    std::string setting(name, size_t(equals - name));
    if (strcasecmp(setting.c_str(), "Locale") == 0) continue;
    bool namesFile = false;
    for (const char* fileSetting : fileSettings)
      namesFile = namesFile || strcasecmp(setting.c_str(), fileSetting) == 0;
    for (const char* suffix : fileSuffixes) {
      size_t n = strlen(suffix);
      namesFile = namesFile || (setting.size() >= n && setting.compare(setting.size() - n, n, suffix) == 0);
    }
    if (!testFeatures || namesFile)
      throw plat::ExceptionFmt("Argument not allowed: %.100s", setting.c_str());
  }
}

int adminHelperMain(char** argv) {
  product::initIdentity(argv[0], "ploxaconnectsetup_helper", "tqSetup_setupapp_name_r");
  product::initSettings();
  // Every log record goes to the wizard over the pipe.
  plat::LogDestIpc::instance();
  product::initLogging("*:ipc:200");
  score::mode = score::ModeService;
  if (geteuid() != 0) throw PLAT_ASSERTION("geteuid() == 0");
  try {
    char** own = argv + 2;
    char** launcher = own;
    while (*launcher && !isLauncherArg(*launcher)) launcher++;
    std::vector<const char*> ownArgs(own, launcher);
    checkHelperArgs(ownArgs, tqutil::testFeaturesEnabled());
    os::LaunchedProcessPipe::Args pipeArgs;
    io::IoPtr pipe = os::LaunchedProcessPipe::connectToParent(pipeArgs, launcher, 0);
    ownArgs.push_back(nullptr);
    plat::Configuration::global().parseCommandLine(ownArgs.data(), nullptr);
    os::AppLoop loop;
    int code;
    {
      AdminHelper helper(pipe.release());
      code = loop.run();
    }
    return code;
  } catch (const plat::Exception& e) {
    logSrc().error("Exception: %s", e.str());
    return 1;
  }
}

}  // namespace tqSetup
