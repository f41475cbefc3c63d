// os::LaunchedProcessPipe: the child side of a pipe launch. A launched
// helper finds its channel to the parent from the arguments the launcher
// added to its command line ("0", "-nozombie" "0", or the named-pipe
// options and a socket path).
#pragma once

#include <string>

#include "tqcore/base/io/IoPtr.h"
#include "tqcore/base/plat/MBuf.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace os {

class LaunchedProcessPipe {
public:
  struct Args {
    std::string pipeName;
    // "-nozombie": report this process's id and its parent's first.
    bool noZombie = false;
    // "-lppDebug": write a debug log, "lppDebug.log" in this user's private
    // temporary directory; debugLog is the log in use ("/dev/null" without).
    bool debug = false;
    std::string debugLog = "/dev/null";
    // "-hash": the SHA-256 the parent's secret must have; wiped when released.
    plat::MBuf<unsigned char> hash{true};
    // "-fork": detach by a double fork before connecting.
    bool detach = false;
  };

  // Reads the launcher's arguments from argv (null-terminated) and returns
  // the channel; argv is left at the first argument after the pipe name, of
  // which nExtra must exist. "-dummy" first gives descriptor 0 as it is.
  // Throws plat::Exception: "-hash argument bad or missing", "Bad
  // command-line: got <arg> instead of pipe name", the text of
  // "plat_this_program_not_directly" for missing extra arguments.
  static io::IoPtr connectToParent(Args& args, char**& argv, int nExtra);

  // The reading part of connectToParent, without acting on anything: the
  // options into args, then the pipe name and the nExtra arguments after
  // it. Throws as connectToParent.
  static void parseArgs(Args& args, char**& argv, int nExtra);

  // Reads exactly 32 bytes of the parent's secret from in and compares
  // their SHA-256 with hash (length and bytes); a difference throws
  // plat::Exception "Bad hash".
  static void checkSecret(rdr::InStream& in, const plat::MBuf<unsigned char>& hash);

  // The two ids a "-nozombie" child writes first: its process id and its
  // parent's, each 8 bytes big-endian.
  static void writeIds(rdr::OutStream& out, int64_t pid, int64_t parentPid);
  static void readIds(rdr::InStream& in, int64_t& pid, int64_t& parentPid);
};

}  // namespace os
