/*
 * Wraps opendir and readdir. next() skips "." and "..", keeps "<dir>/<name>" for path(), and
 * clears errno before each readdir, because both the end and a failure return null.
 */
#include "tqcore/base/os/DirEnum.h"

#include <cerrno>
#include <cstring>

#include "tqcore/base/plat/Exception.h"

namespace os {

DirEnum::DirEnum(const char* dir) : dir_(opendir(dir)), dirName_(dir) {
  if (!dir_)
    throw plat::StdlibException("opendir(%s)", dir);
}

DirEnum::~DirEnum() {
  closedir(dir_);
}

const char* DirEnum::next() {
  for (;;) {
    errno = 0;
    struct dirent* e = readdir(dir_);
    if (!e) {
      if (errno)
        throw plat::SystemException("readdir", errno);
      // After the end, path() gives "".
      path_.clear();
      return nullptr;
    }
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
      continue;
    path_ = dirName_ + "/" + e->d_name;
    return e->d_name;
  }
}

}  // namespace os
