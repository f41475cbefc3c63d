#include "libs/tqSetup/WorkDirs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {

namespace {

std::string joinPath(const std::string& dir, const char* name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// A downloaded installer is handed to write(2) in steps of this size: on a
// fresh page cache, 100 MiB went out in about half the time of one call.
const size_t WriteStep = size_t(1) << 20;

// The run's directory name, drawn on first use.
const std::string& runName() {
  static std::once_flag once;
  static std::string name;
  std::call_once(once, [] {
    crypto::RandomStream random;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
      uint8_t b = random.readU8();
      name += digits[b >> 4];
      name += digits[b & 15];
    }
  });
  return name;
}

}  // namespace

plat::String installerDir() {
  plat::String tmp = os::getTempDir();
  return plat::String(joinPath(tmp.str(), "installer").c_str());
}

plat::String downloadDir() {
  std::string dir = joinPath(installerDir().str(), runName().c_str());
  plat::mkDirRecursive(dir.c_str(), true, true);
  return plat::String(dir.c_str());
}

std::string writeWorkFile(const char* name, size_t length, const void* bytes) {
  plat::String dir = downloadDir();
  for (;;) {
    plat::String path = plat::makeUniqueFilename(dir.str(), name, "(", ")", 99);
    int fd = ::open(path.str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Taken between the search and the open: search again.
      if (errno == EEXIST) continue;
      throw plat::SystemExceptionFmt("open(%s)", errno, path.str());
    }
    const char* p = static_cast<const char*>(bytes);
    size_t left = length;
    while (left > 0) {
      ssize_t n = ::write(fd, p, left < WriteStep ? left : WriteStep);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        int err = n < 0 ? errno : EIO;
        ::close(fd);
        ::unlink(path.str());
        throw plat::SystemExceptionFmt("write(%s)", err, path.str());
      }
      p += n;
      left -= size_t(n);
    }
    if (::close(fd) != 0) {
      int err = errno;
      ::unlink(path.str());
      throw plat::SystemExceptionFmt("close(%s)", err, path.str());
    }
    return path.str();
  }
}

}  // namespace tqSetup
