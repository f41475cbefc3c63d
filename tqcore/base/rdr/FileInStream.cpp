#include "tqcore/base/rdr/FileInStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tqcore/base/plat/FilePtr.h"

namespace rdr {

FileInStream::FileInStream(const char* path, int flags) : file(nullptr), owns(false) {
  rewindable = false;
  if (!path) return;
  if (strcmp(path, "-") == 0) {
    file = stdin;  // held, not owned
    return;
  }
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    file = fdopen(fd, "r");
    if (!file) {
      int e = errno;
      ::close(fd);
      errno = e;
    }
  }
  if (!file) {
    if (flags & plat::FilePtr::FlagNoThrow) return;
    throw plat::SystemExceptionFmt("Error opening \"%s\"", errno, path);
  }
  owns = true;
}

FileInStream::FileInStream(FILE* file_, bool owns_) : file(file_), owns(owns_) {
  rewindable = false;
}

FileInStream::~FileInStream() {
  if (file && owns) fclose(file);
}

int FileInStream::readData(uint8_t* buffer, int maxLen) {
  if (!file) throw EndOfStream("End of file");
  size_t n = fread(buffer, 1, size_t(maxLen), file);
  if (n > 0) return int(n);
  if (ferror(file)) throw plat::StdlibException("reading from file failed");
  throw EndOfStream("End of file");
}

}  // namespace rdr
