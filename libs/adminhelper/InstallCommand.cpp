/*
 * Builds the argument list that runs the system's installer on a ".pkg" file, and gives an empty
 * list when the name lacks that suffix or findInPath gives a null result for the installer.
 */
#include "libs/adminhelper/InstallCommand.h"

#include "libs/adminhelper/SystemNames.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/StrUtil.h"

namespace tqSetup {

std::vector<std::string> getInstallCommand(const char* file) {
  // A null file gives an empty list too, and so does a suffix in other case, such as ".PKG".
  if (!file || !plat::strEndsWith(file, ".pkg"))
    return {};
  const char* installer = systemNames().installer;
  if (os::findInPath(installer, false).isNull())
    return {};
  return {installer, "-pkg", file, "-target", "/"};
}

}  // namespace tqSetup
