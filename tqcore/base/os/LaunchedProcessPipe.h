// os::LaunchedProcessPipe: the child side of a pipe launch. A launched
// helper finds its channel to the parent from the arguments the launcher
// added to its command line ("0", "-nozombie" "0", or the named-pipe
// options and a socket path).
#pragma once

#include <string>

#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/plat/MBuf.h"

namespace os {

class LaunchedProcessPipe {
public:
  struct Args {
    std::string pipeName;
    // "-nozombie": report this process's id and its parent's first.
    bool noZombie = false;
    std::string debugLog = "/dev/null";
    // "-hash": the SHA-256 the parent's secret must have; wiped when released.
    plat::MBuf<unsigned char> hash{true};
  };

  // Reads the launcher's arguments from argv (null-terminated) and returns
  // the channel; argv is left at the first argument after the pipe name, of
  // which nExtra must exist. "-dummy" first gives descriptor 0 as it is.
  // Throws plat::Exception: "-hash argument bad or missing", "Bad
  // command-line: got <arg> instead of pipe name", the text of
  // "plat_this_program_not_directly" for missing extra arguments.
  static io::IoPtr connectToParent(Args& args, char**& argv, int nExtra);
};

}  // namespace os
