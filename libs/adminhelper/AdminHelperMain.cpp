// The helper mode's entry: product initialisation as
// "ploxaconnectsetup_helper" logging to the wizard, the root check, the
// launch pipe, the helper's few own arguments, then the loop with the
// helper on the pipe until the wizard closes it.
#include <pwd.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "libs/score/ServerMode.h"
#include "libs/adminhelper/AdminHelper.h"
#include "tqcore/base/io/LogDestIpc.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/LaunchedProcessPipe.h"
#include "tqcore/base/os/Programs.h"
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

// A locale variable's value taken over: a locale name, never a path.
bool isLocaleName(const char* value) {
  size_t n = strlen(value);
  if (n == 0 || n > 64) return false;
  for (const char* c = value; *c; c++)
    if (!isalnum(static_cast<unsigned char>(*c)) && !strchr("_.@:-", *c)) return false;
  return true;
}

}  // namespace

std::vector<std::string> helperEnvironment() {
  static const char* const localeNames[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_COLLATE", "LC_CTYPE",
                                            "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME"};
  struct passwd* root = getpwuid(0);
  std::string home = root && root->pw_dir && root->pw_dir[0] == '/' ? root->pw_dir : "/var/root";
  std::vector<std::string> fixed = {"HOME=" + home, "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
  for (const char* name : localeNames) {
    const char* value = getenv(name);
    if (value && isLocaleName(value)) fixed.push_back(std::string(name) + "=" + value);
  }
  std::sort(fixed.begin(), fixed.end());
  return fixed;
}

void setHelperEnvironment(char** argv) {
  std::vector<std::string> fixed = helperEnvironment();
  std::vector<std::string> current;
  for (char** e = environ; e && *e; e++) current.push_back(*e);
  std::sort(current.begin(), current.end());
  if (current == fixed) return;
  // The libraries took their copy of the environment as the process
  // loaded, so the helper starts again with its own.
  std::string program = os::getProgramPath().str();
  std::vector<char*> envp;
  for (std::string& variable : fixed) envp.push_back(&variable[0]);
  envp.push_back(nullptr);
  execve(program.c_str(), argv, envp.data());
  throw plat::SystemExceptionFmt("execve(%s)", errno, program.c_str());
}

void checkHelperArgs(const std::vector<const char*>& args, bool testFeatures) {
  // Settings that name a file or folder, or steer what is written where.
  static const char* const fileSettings[] = {"Log", "LogDir", "LogFile", "_CertsPem", "_HttpHarDump",
                                             "_HostedRequestDump", "_HostedBootstrapInfoOverride", "_lppDebug"};
  static const char* const fileSuffixes[] = {"File", "Dir", "Path", "Pem", "Dump", "Log"};
  for (const char* arg : args) {
    const char* equals = strchr(arg, '=');
    const char* name = arg + (strncmp(arg, "--", 2) == 0 ? 2 : 1);
    if (arg[0] != '-' || !equals || equals == name)
      throw plat::ExceptionFmt("Argument not allowed: %s", arg);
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
  setHelperEnvironment(argv);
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
