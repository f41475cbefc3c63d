#include "tqcore/base/plat/TransactedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/LogSrc.h"

namespace plat {

namespace {

LogSrc& logSrc() {
  static LogSrc src("TransactedFile");
  return src;
}
LogSrc& registeredSrc = logSrc();

// The target's permission bits, and with makePrivate only the owner's,
// owned by the effective user. Nothing changes when the target is missing.
// The private form is set in one step: the new file never has the group's
// or others' bits of the target, not even for a moment.
void copyPerms(const char* target, int fd, bool makePrivate) {
  struct stat st;
  if (stat(target, &st) < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    throw SystemExceptionFmt("fileCopyPerms/stat(%s)", errno, target);
  }
  if (!makePrivate) {
    if (fchmod(fd, st.st_mode & 07777) < 0) throw SystemException("fileCopyPerms/fchmod", errno);
    return;
  }
  struct stat own;
  if (fstat(fd, &own) < 0) throw SystemException("fileMakePrivate/fstat", errno);
  if (own.st_uid != geteuid() && fchown(fd, geteuid(), gid_t(-1)) < 0)
    throw SystemException("fileMakePrivate/fchown", errno);
  if (fchmod(fd, st.st_mode & 07700) < 0) throw SystemException("fileMakePrivate/fchmod", errno);
}

}  // namespace

TransactedFile::TransactedFile(const char* path, int flags)
    : target_(path), temp_(String::format("%s.tmp", path)), file_(nullptr) {
  // A file or link left at the temporary name must not redirect the write:
  // remove it, then create the file exclusively without following links.
  unlink(temp_.str());
  mode_t perms = (flags & FilePtr::FlagPrivate) ? 0600 : 0664;
  int fd = open(temp_.str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms);
  if (fd < 0) {
    int e = errno;
    temp_.reset();  // not ours: leave whatever is there
    throw SystemExceptionFmt("Error opening \"%s.tmp\"", e, path);
  }
  try {
    copyPerms(target_.str(), fd, flags & FilePtr::FlagPrivate);
  } catch (Exception& e) {
    logSrc().error("%s", e.str());
  }
  file_ = fdopen(fd, "w");
  if (!file_) {
    int e = errno;
    close(fd);
    unlink(temp_.str());
    temp_.reset();
    throw SystemExceptionFmt("Error opening \"%s.tmp\"", e, path);
  }
}

TransactedFile::~TransactedFile() {
  if (file_) fclose(file_);
  if (!temp_.isNull()) unlink(temp_.str());
}

void TransactedFile::commit() {
  if (!file_) return;
  if (fflush(file_) != 0) throw StdlibException("fflush");
  FILE* f = file_;
  file_ = nullptr;
  if (fclose(f) != 0) throw StdlibException("fclose");
  if (rename(temp_.str(), target_.str()) < 0)
    throw SystemExceptionFmt("fileRename(%s,%s)", errno, temp_.str(), target_.str());
  temp_.reset();
}

}  // namespace plat
