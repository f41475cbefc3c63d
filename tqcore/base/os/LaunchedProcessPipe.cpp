// The child side of the pipe launches.
#include "tqcore/base/os/LaunchedProcessPipe.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "tqcore/base/cmdline/PlatTranslations.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/UniqueFd.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace os {

namespace {

intptr_t registered = plat::addPlatTranslations(0);

// True only for a nonempty run of ASCII digits: "7" passes, while "", "-1" and "/tmp/x" fail.
// connectToParent uses it to tell an inherited descriptor number from a socket path.
bool isDecimal(const char* text) {
  if (!*text) return false;
  for (const char* p = text; *p; p++)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Each pair of characters becomes one byte, high digit first: "0a1f" gives 0*16+10 = 10 and
// 1*16+15 = 31. A null, empty or odd-length text returns false before out is touched. A bad digit
// returns false with out already resized and partly filled.
bool parseHash(const char* text, plat::MBuf<unsigned char>& out) {
  size_t len = text ? strlen(text) : 0;
  if (len == 0 || len % 2) return false;
  out.resize(int(len / 2));
  for (size_t i = 0; i < len; i += 2) {
    int high = plat::hexDigitValue(text[i]), low = plat::hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out[int(i / 2)] = (unsigned char)(high * 16 + low);
  }
  return true;
}

// The launched process detaches: an intermediate process starts a new
// session and forks the process that goes on; the launched one exits with
// 0 once the intermediate one has ended.
void detachByDoubleFork() {
  // The launched process waits for the intermediate child, retrying on EINTR so that it leaves no
  // zombie, and then leaves with _exit. _exit runs no atexit handlers and flushes no stdio
  // buffers, which belong to the process that goes on.
  pid_t first = fork();
  if (first < 0) throw plat::SystemException("fork", errno);
  if (first > 0) {
    int ws;
    while (waitpid(first, &ws, 0) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  // The intermediate child becomes a session leader without a controlling terminal. Its own child,
  // the one that returns from this function, is not a session leader. If the second fork fails,
  // the intermediate child exits with 1, but the launched process still exits with 0.
  setsid();
  pid_t second = fork();
  if (second < 0) _exit(1);
  if (second > 0) _exit(0);
}

// Opens the debug log and makes it the standard error. The log of
// "-lppDebug" lives in the private temporary directory and must be a file
// of this user (no link is followed).
void openDebugLog(LaunchedProcessPipe::Args& args) {
  // With -lppDebug the path lies in getTempDir's private directory, which that call creates or
  // checks. O_NOFOLLOW refuses a link as the last component, and fstat then insists on a regular
  // file of the effective user. Without -lppDebug, args.debugLog is opened without O_CREAT, so it
  // must already exist.
  plat::UniqueFd fd;
  if (args.debug) {
    args.debugLog = std::string(getTempDir().str()) + "/lppDebug.log";
    fd.reset(open(args.debugLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) throw plat::SystemExceptionFmt("open(%s)", errno, args.debugLog.c_str());
    struct stat st;
    if (fstat(fd.get(), &st) < 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
      throw plat::ExceptionFmt("Refusing debug log %s", args.debugLog.c_str());
  } else {
    fd.reset(open(args.debugLog.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!fd) throw plat::SystemExceptionFmt("open(%s)", errno, args.debugLog.c_str());
  }
  // After dup2, descriptor 2 is the log. dup2 does not copy the close-on-exec flag, so the log
  // stays stderr across exec even though fd carries O_CLOEXEC.
  if (dup2(fd.get(), 2) < 0) throw plat::SystemException("dup2", errno);
}

io::IoPtr connectByPath(LaunchedProcessPipe::Args& args) {
  openDebugLog(args);
  time_t now = time(nullptr);
  struct tm utc;
  gmtime_r(&now, &utc);
  char stamp[32];
  // A UTC stamp of 20 characters with a trailing "Z" fits the 32-byte buffer.
  strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%SZ", &utc);
  dprintf(2, "%s: connecting to '%s'\n", stamp, args.pipeName.c_str());
  try {
    io::IoPtr io(new UnixIo(args.pipeName.c_str()));
    if (!args.hash.empty()) LaunchedProcessPipe::checkSecret(*io->getInStream(), args.hash);
    return io;
  } catch (const plat::Exception& e) {
    dprintf(2, "%s\n", e.str());
    throw;
  }
}

}  // namespace

// Options may come in any order before the pipe name, and the loop stops at the first word it does
// not know. For example, {"-fork", "-hash", "ab", "7", NULL} with nExtra 0 sets detach and hash
// {0xAB}, sets pipeName to "7", and leaves argv at NULL. An unknown option ends the loop and is
// then refused as a pipe name because it starts with '-'.
void LaunchedProcessPipe::parseArgs(Args& args, char**& argv, int nExtra) {
  for (; *argv; argv++) {
    if (strcmp(*argv, "-lppDebug") == 0) {
      args.debug = true;
    } else if (strcmp(*argv, "-hash") == 0) {
      if (!argv[1] || !parseHash(argv[1], args.hash))
        throw plat::Exception("-hash argument bad or missing");
      argv++;
    } else if (strcmp(*argv, "-fork") == 0) {
      args.detach = true;
    } else if (strcmp(*argv, "-nozombie") == 0) {
      args.noZombie = true;
    } else {
      break;
    }
  }
  if (!*argv || **argv == '-')
    throw plat::ExceptionFmt("Bad command-line: got %s instead of pipe name", *argv ? *argv : "<null>");
  args.pipeName = *argv++;
  // The nExtra arguments are only checked for presence; argv is not moved past them.
  for (int i = 0; i < nExtra; i++)
    if (!argv[i]) throw plat::Exception(LOC_TR("plat_this_program_not_directly"));
}

void LaunchedProcessPipe::checkSecret(rdr::InStream& in, const plat::MBuf<unsigned char>& hash) {
  unsigned char secret[32];
  // The bytes come straight from the stream's window when it holds them all.
  const uint8_t* bytes = in.readBytes(secret, sizeof(secret));
  plat::MBuf<unsigned char> digest(true);
  // A 256-bit digest is 32 bytes, so a hash of any other length fails the length test before any
  // bytes are compared.
  crypto::shaDigest(256, sizeof(secret), bytes, digest);
  plat::secureZero(secret, sizeof(secret));
  if (digest.length() != hash.length() ||
      !plat::secureMemEqual(digest.data(), hash.data(), size_t(hash.length())))
    throw plat::Exception("Bad hash");
}

// Each id goes out as two 32-bit words, high word first. A pid of 4660 writes 0x00000000 and then
// 0x00001234, and -1 writes 0xFFFFFFFF twice.
void LaunchedProcessPipe::writeIds(rdr::OutStream& out, int64_t pid, int64_t parentPid) {
  for (int64_t id : {pid, parentPid}) {
    out.writeU32(uint32_t(uint64_t(id) >> 32));
    out.writeU32(uint32_t(uint64_t(id)));
  }
}

void LaunchedProcessPipe::readIds(rdr::InStream& in, int64_t& pid, int64_t& parentPid) {
  for (int64_t* id : {&pid, &parentPid}) {
    // The high word is read in its own statement. The two operands of a single | expression have
    // no fixed evaluation order, so two readU32 calls there could swap the words.
    uint64_t high = in.readU32();
    *id = int64_t((high << 32) | in.readU32());
  }
}

io::IoPtr LaunchedProcessPipe::connectToParent(Args& args, char**& argv, int nExtra) {
  // "-dummy" skips all parsing, so no option, pipe name or extra argument is read or checked.
  if (*argv && strcmp(*argv, "-dummy") == 0) {
    argv++;
    return io::IoPtr(ioFromFd(0));
  }
  parseArgs(args, argv, nExtra);
  // Detaching comes before setuid and before connecting, so only the surviving grandchild holds
  // the channel.
  if (args.detach) detachByDoubleFork();
  // Started by the authorization service the real user is the caller's:
  // become root wholly.
  if (args.noZombie && getuid() != geteuid() && setuid(geteuid()) < 0)
    throw plat::SystemException("setuid", errno);

  // A numeric pipe name is a descriptor inherited from the launcher. Any other name is a socket
  // path, and that branch never writes the ids.
  if (!isDecimal(args.pipeName.c_str())) return connectByPath(args);
  io::IoPtr io(ioFromFd(atoi(args.pipeName.c_str())));
  if (args.noZombie) {
    rdr::OutStream* out = io->getOutStream();
    // The ids are flushed before returning, so the parent reads them ahead of any other data on
    // the channel.
    writeIds(*out, getpid(), getppid());
    out->flush();
  }
  return io;
}

}  // namespace os
