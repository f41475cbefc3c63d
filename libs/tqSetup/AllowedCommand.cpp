/*
 * Decides whether the helper may run a command line as root, and stages the files that line names.
 * matchShape compares the arguments with the installer command for the named file (optionally
 * behind /bin/echo) and with the two server command lines, and returns where the file argument
 * sits. The constructor then makes a private folder in the temporary directory and copies the file
 * there with stageFile; for a package, stagePackage checks the copy's signature and cuts it to the
 * signed length. args_ then names the copy, and the folder is removed on a throw or when the
 * object goes.
 */
#include "libs/tqSetup/AllowedCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Security/PackageSignature.h"
#include "libs/tqSetup/InstallCommand.h"
#include "libs/tqSetup/SystemNames.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace tqSetup {

namespace {

const char* const Echo = "/bin/echo";

// Where the file a command names sits among its arguments; npos when the
// command has none. Throws "Command not allowed" for a command outside the
// shapes.
struct Shape {
  size_t file = std::string::npos;
  bool isPackage = false;
};

// A five-argument line counts as the installer command only if it equals what getInstallCommand
// builds from its third argument, the package path. With the echo prefix, that path sits at index
// 3 instead of 2.
Shape matchShape(const std::vector<std::string>& args) {
  Shape shape;
  size_t skip = !args.empty() && args[0] == Echo ? 1 : 0;
  if (args.size() == 5 + skip) {
    std::vector<std::string> install(args.begin() + long(skip), args.end());
    if (install == getInstallCommand(install[2].c_str())) {
      shape.file = skip + 2;
      shape.isPackage = true;
      return shape;
    }
  }
  // These are the server's two allowed command lines; only -joincloud names a file, its fourth
  // argument.
  std::string server = serverExecutable();
  if (args == std::vector<std::string>{server, "-service", "-showexistingstatus"})
    return shape;
  if (args.size() == 4 && args[0] == server && args[1] == "-service" && args[2] == "-joincloud") {
    shape.file = 3;
    return shape;
  }
  throw plat::Exception("Command not allowed");
}

// Reads to end of file in 64 KiB blocks, retrying calls that a signal interrupted, and writes each
// block in as many pieces as write accepts; path only names the source in errors.
void copyAll(int from, int to, const std::string& path) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw plat::SystemExceptionFmt("read(%s)", errno, path.c_str());
    if (n == 0) return;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) throw plat::SystemExceptionFmt("write(%s)", errno, path.c_str());
      done += w;
    }
  }
}

}  // namespace

std::string serverExecutable() {
  return plat::pathJoin(systemNames().serverDir, "zivuzuderiz").str();
}

AllowedCommand::AllowedCommand(const std::vector<std::string>& args) : args_(args) {
  Shape shape = matchShape(args_);
  // A command that names no file needs no folder, so dir_ stays empty and the destructor has
  // nothing to remove.
  if (shape.file == std::string::npos) return;
  std::string pattern = plat::pathJoin(os::getTempDir().str(), "cmd.XXXXXX").str();
  if (!mkdtemp(&pattern[0]))
    throw plat::SystemExceptionFmt("mkdtemp(%s)", errno, pattern.c_str());
  dir_ = pattern;
  try {
    if (shape.isPackage)
      stagePackage(shape.file);
    else
      plat::UniqueFd copy(stageFile(shape.file));
  } catch (...) {
    // The folder and any partial copy go before rethrowing, since the destructor does not run for
    // a constructor that throws.
    plat::tryRmDir(dir_.c_str(), true);
    throw;
  }
}

AllowedCommand::~AllowedCommand() {
  if (!dir_.empty()) plat::tryRmDir(dir_.c_str(), true);
}

int AllowedCommand::stageFile(size_t index) {
  const std::string& path = args_[index];
  // Not blocking: a FIFO put in the file's place must not hold the helper.
  plat::UniqueFd from(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!from) throw plat::SystemExceptionFmt("open(%s)", errno, path.c_str());
  struct stat st;
  if (fstat(from.get(), &st) != 0) throw plat::SystemExceptionFmt("fstat(%s)", errno, path.c_str());
  // Directories, devices and FIFOs are refused here, after the descriptor is open, so the check
  // and the copy concern the same file.
  if (!S_ISREG(st.st_mode)) throw plat::ExceptionFmt("Not a regular file: %s", path.c_str());

  // The copy keeps the file's base name; O_EXCL makes the open fail rather than reuse anything
  // already at that path.
  std::string copyPath = plat::pathJoin(dir_.c_str(), plat::pathBaseName(path.c_str()).str()).str();
  plat::UniqueFd to(open(copyPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!to) throw plat::SystemExceptionFmt("open(%s)", errno, copyPath.c_str());
  copyAll(from.get(), to.get(), path);
  // From here on the command names the copy, not the user's file.
  args_[index] = copyPath;
  return to.release();
}

void AllowedCommand::stagePackage(size_t index) {
  plat::UniqueFd copy(stageFile(index));
  // The check reads the copy through its descriptor, so the bytes checked are the bytes later
  // handed to the installer.
  PackageSignatureResult result = PackageSignatureCheckFd(copy.get());
  if (result.status != kPackageSignatureValid) throw plat::Exception(result.reason.c_str());
  // The installer gets exactly the bytes the signature covers.
  if (ftruncate(copy.get(), result.payloadLength) != 0)
    throw plat::SystemExceptionFmt("ftruncate(%s)", errno, args_[index].c_str());
}

}  // namespace tqSetup
