// The command line that installs the server's package with the system's
// installer. The server package runs it through the privileged helper.
#pragma once

#include <string>
#include <vector>

namespace tqSetup {

// ["<installer>", "-pkg", file, "-target", "/"] for a file ending with
// ".pkg" when the installer is an executable regular file; otherwise an
// empty list (callers report "No suitable install command found").
//   "x.pkg" gives the five words; "x.dmg" and "x.pkg.zip" give nothing.
std::vector<std::string> getInstallCommand(const char* file);

}  // namespace tqSetup
