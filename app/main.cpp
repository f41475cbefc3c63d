// The process entry of ploxaconnectsetup: the version texts, then the mode
// chosen by the first argument. "-helper" runs the privileged helper; the
// wizard and the "-uri" hand-off are not part of this program yet, so any
// other start ends with an error. A plat::Exception that reaches here is
// logged on "SetupApp" ("[type] message") and the exit code is 1.
#include <cstdio>
#include <cstring>

#include "libs/tqSetup/AdminHelper.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/libs/product/Init.h"

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("SetupApp");
  return src;
}
plat::LogSrc& registeredLogSrc = logSrc();

int run(int argc, char** argv) {
  product::setVersion("2.2.1 (r51360)", "2.2.1.51360");
  if (argc > 1 && strcmp(argv[1], "-helper") == 0) return tqSetup::adminHelperMain(argv);
  throw plat::Exception("Only the -helper mode is available in this build");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const plat::Exception& e) {
    logSrc().error("%s", e.displayText().str());
    fprintf(stderr, "%s\n", e.displayText().str());
    return 1;
  }
}
