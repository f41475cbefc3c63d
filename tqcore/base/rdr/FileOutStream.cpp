#include "tqcore/base/rdr/FileOutStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tqcore/base/plat/FilePtr.h"

namespace rdr {

FileOutStream::FileOutStream(const char* path, int flags) : file(nullptr), owns(false) {
  if (!path) return;
  if (strcmp(path, "-") == 0) {
    file = stdout;  // held, not owned
    return;
  }
  int oflags = O_WRONLY | O_CREAT | O_CLOEXEC;
  oflags |= (flags & plat::FilePtr::FlagAppend) ? O_APPEND : O_TRUNC;
  mode_t perms = (flags & plat::FilePtr::FlagPrivate) ? 0600 : 0664;
  int fd = ::open(path, oflags, perms);
  if (fd >= 0) {
    file = fdopen(fd, (flags & plat::FilePtr::FlagAppend) ? "a" : "w");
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

FileOutStream::~FileOutStream() {
  if (!file) return;
  try {
    flush();
  } catch (plat::Exception&) {
  }
  if (owns) fclose(file);
}

void FileOutStream::attach(FILE* newFile, bool newOwns) {
  if (file && owns) fclose(file);
  file = newFile;
  owns = newFile && newOwns;
}

void FileOutStream::discardPending() {
  flushed = ptr;
  writeBuffered(false);
}

int FileOutStream::writeData(const uint8_t* data, int len, bool) {
  if (!file) errno = EBADF;
  if (!file || fwrite(data, size_t(len), 1, file) != 1)
    throw plat::StdlibException("writing to file failed");
  return len;
}

TransactedFileOutStream::TransactedFileOutStream(const char* path, int flags)
    : transacted(path, flags) {
  attach(transacted.file(), false);
}

TransactedFileOutStream::~TransactedFileOutStream() {
  // The temporary file goes with transacted; nothing more is written to it.
  discardPending();
  attach(nullptr, false);
}

void TransactedFileOutStream::commit() {
  flush();
  attach(nullptr, false);
  transacted.commit();
}

}  // namespace rdr
