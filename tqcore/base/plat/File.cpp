/*
 * Wraps POSIX and stdio file calls so that a failure either throws a SystemException naming the
 * operation, usually with the path, and the errno of the failed call, or, in the quiet forms,
 * returns false, null or -1. Path functions work through stat or lstat. Stream functions reach the
 * descriptor through fileno. fileSize moves the stream to its end and back, and fileReadAll relies
 * on that return before it reads.
 */
#include "tqcore/base/plat/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace plat {

namespace {

// ENOTDIR counts as missing because a path such as "a.txt/b", whose parent is a regular file,
// cannot name an entry.
bool isMissing(int err) { return err == ENOENT || err == ENOTDIR; }

// fmt must hold one %s, which receives path.
void statOrThrow(const char* path, struct stat& st, const char* fmt) {
  if (stat(path, &st) != 0) throw SystemExceptionFmt(fmt, errno, path);
}

}  // namespace

bool fileExists(const char* path) {
  struct stat st;
  if (stat(path, &st) == 0) return true;
  if (isMissing(errno)) return false;
  // Any other stat failure, such as EACCES on a directory in the path, is reported rather than
  // read as absence.
  throw SystemExceptionFmt("fileExists(%s)", errno, path);
}

// Every stat failure, permission errors included, reads as absent here.
bool pathExists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

int64_t fileGetSize(const char* path) {
  struct stat st;
  statOrThrow(path, st, "fileGetSize(%s)");
  return st.st_size;
}

int64_t fileGetTime(const char* path) {
  struct stat st;
  statOrThrow(path, st, "fileGetTime(%s)");
  return timeFromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

void fileRemove(const char* path) {
  if (remove(path) != 0) throw SystemExceptionFmt("fileRemove(%s)", errno, path);
}

// remove also deletes an empty directory, so a directory path can succeed here.
bool tryFileRemove(const char* path) { return remove(path) == 0; }

void fileRename(const char* oldPath, const char* newPath) {
  if (rename(oldPath, newPath) != 0)
    throw SystemExceptionFmt("fileRename(%s,%s)", errno, oldPath, newPath);
}

bool tryFileRename(const char* oldPath, const char* newPath) {
  return rename(oldPath, newPath) == 0;
}

bool fileRotate(const char* base, const char* suffix, int count) {
  // Going from the highest number down frees each target before it is taken. Counting upward,
  // log.bak1 would replace log.bak2 before log.bak2 had moved on, and that copy would be lost.
  for (int n = count; n >= 2; --n) {
    String from = String::format("%s%s%d", base, suffix, n - 1);
    String to = String::format("%s%s%d", base, suffix, n);
    tryFileRename(from.str(), to.str());
  }
  String backup = String::format("%s%s", base, suffix);
  // With count 0 no numbered copies are kept, and the rename below simply replaces any existing
  // backup.
  if (count >= 1) tryFileRename(backup.str(), String::format("%s%s1", base, suffix).str());
  // Only this rename decides the result; a missing numbered copy is normal on the first rotations.
  return tryFileRename(base, backup.str());
}

int tryFileOpenFd(const char* path, int flags, mode_t mode) {
  // O_CLOEXEC is always added, so flags cannot turn it off and the descriptor is not inherited
  // across exec.
  return open(path, flags | O_CLOEXEC, mode);
}

int fileOpenFd(const char* path, int flags, mode_t mode) {
  int fd = tryFileOpenFd(path, flags, mode);
  if (fd < 0) throw SystemExceptionFmt("fileOpenFd(%s)", errno, path);
  return fd;
}

FILE* fileOpenStream(const char* path, int flags, mode_t mode, const char* stdioMode) {
  // Closing a descriptor that fdopen refused keeps errno (UniqueFd::reset).
  UniqueFd fd(tryFileOpenFd(path, flags, mode));
  if (!fd) return nullptr;
  FILE* stream = fdopen(fd.get(), stdioMode);
  // Once fdopen succeeds the stream owns the descriptor, so release keeps UniqueFd from closing it
  // as well.
  if (stream) fd.release();
  return stream;
}

void fileMakePrivate(const char* path) {
  struct stat st;
  // lstat, not stat, so that a link itself is examined rather than its target.
  if (lstat(path, &st) != 0) throw SystemExceptionFmt("fileMakePrivate/stat(%s)", errno, path);
  // Following a link, or taking over another user's entry, would let whoever
  // placed it choose what gets changed.
  if (S_ISLNK(st.st_mode)) throw SystemExceptionFmt("fileMakePrivate/stat(%s)", ELOOP, path);
  if (st.st_uid != geteuid()) throw SystemExceptionFmt("fileMakePrivate/chown(%s)", EPERM, path);
  // Nothing to do when group and other bits are already clear, e.g. 0600 or 04700.
  if (!(st.st_mode & 077)) return;
  // Mask 07700 keeps the special and owner bits: 0644 becomes 0600, 02755 becomes 02700.
  if (fchmodat(AT_FDCWD, path, st.st_mode & 07700, AT_SYMLINK_NOFOLLOW) != 0)
    throw SystemExceptionFmt("fileMakePrivate/chmod(%s)", errno, path);
}

// No link check here, since an open descriptor already names one file.
void fileMakePrivate(FILE* stream) {
  int fd = fileno(stream);
  struct stat st;
  if (fstat(fd, &st) != 0) throw SystemException("fileMakePrivate/fstat", errno);
  if (st.st_uid != geteuid()) throw SystemException("fileMakePrivate/fchown", EPERM);
  if (!(st.st_mode & 077)) return;
  if (fchmod(fd, st.st_mode & 07700) != 0) throw SystemException("fileMakePrivate/fchmod", errno);
}

bool fileCopyPerms(const char* path, FILE* stream) {
  struct stat st;
  if (stat(path, &st) != 0) {
    if (isMissing(errno)) return false;
    throw SystemExceptionFmt("fileCopyPerms/stat(%s)", errno, path);
  }
  // Mask 07777 copies the special bits along with the read, write and execute bits, and leaves out
  // the file type bits of st_mode.
  if (fchmod(fileno(stream), st.st_mode & 07777) != 0)
    throw SystemException("fileCopyPerms/fchmod", errno);
  return true;
}

void fileMakeSticky(const char* path) {
  struct stat st;
  statOrThrow(path, st, "fileMakeSticky/stat(%s)");
  // An entry that is already sticky is not changed. stat and chmod follow links, so a link's
  // target gets the bit.
  if (st.st_mode & S_ISVTX) return;
  if (chmod(path, (st.st_mode & 07777) | S_ISVTX) != 0)
    throw SystemExceptionFmt("fileMakeSticky/chmod(%s)", errno, path);
}

bool fileIsSameAsFd(int fd, const char* path) {
  struct stat fdStat, pathStat;
  if (fstat(fd, &fdStat) != 0) throw SystemException("fileIsSameAsFd/fstat", errno);
  if (stat(path, &pathStat) != 0) {
    if (isMissing(errno)) return false;
    throw SystemExceptionFmt("fileIsSameAsFd/stat(%s)", errno, path);
  }
  // Both fields are compared because inode numbers can repeat across filesystems.
  return fdStat.st_dev == pathStat.st_dev && fdStat.st_ino == pathStat.st_ino;
}

size_t fileRead(FILE* stream, void* buffer, size_t n) {
  size_t count = fread(buffer, 1, n, stream);
  // A short count is returned as is. Only a zero count for a nonzero request means end of file or
  // an error, so n == 0 returns 0 instead of throwing.
  if (count > 0 || n == 0) return count;
  if (ferror(stream)) throw StdlibException("reading from file failed");
  throw rdr::EndOfStream("End of file");
}

int64_t fileTell(FILE* stream) {
  off_t pos = ftello(stream);
  if (pos < 0) throw SystemException("fileTell", errno);
  return pos;
}

void fileSeek(FILE* stream, int64_t offset, int whence) {
  if (!tryFileSeek(stream, offset, whence)) throw SystemException("fileSeek", errno);
}

bool tryFileSeek(FILE* stream, int64_t offset, int whence) {
  return fseeko(stream, off_t(offset), whence) == 0;
}

int64_t fileSize(FILE* stream) {
  int64_t pos = fileTell(stream);
  fileSeek(stream, 0, SEEK_END);
  int64_t size = fileTell(stream);
  // A failing seek throws here and may leave the stream at its end.
  fileSeek(stream, pos, SEEK_SET);
  return size;
}

void fileTruncate(FILE* stream, int64_t length) {
  int result;
  do {
    result = ftruncate(fileno(stream), off_t(length));
  } while (result != 0 && errno == EINTR);
  if (result != 0) throw SystemException("fileTruncate()", errno);
}

bool fileLock(FILE* stream, bool wait) {
  // The zero l_start and l_len make the lock cover the whole file, bytes appended later included.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int result;
  do {
    result = fcntl(fileno(stream), wait ? F_SETLKW : F_SETLK, &lock);
  } while (result != 0 && wait && errno == EINTR);
  if (result == 0) return true;
  // A lock held elsewhere may fail with either EAGAIN or EACCES, so both return false.
  if (errno == EAGAIN || errno == EACCES) return false;
  throw SystemException("fileLock", errno);
}

void fileUnlock(FILE* stream) {
  struct flock lock = {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fileno(stream), F_SETLK, &lock) != 0) throw SystemException("fileUnlock", errno);
}

MBuf<unsigned char> fileReadAll(FilePtr& file, int maxSize) {
  // size is the whole file's length, so from a later position the loop stops early at end of file
  // and the buffer is cut to what was read.
  int64_t size = fileSize(file.get());
  if (size > maxSize)
    throw Exception(0, "Error: file is too large (%lld > %d)", (long long)size, maxSize);
  MBuf<unsigned char> buffer;
  // size is at most maxSize here, so the int cast keeps the value.
  buffer.resize(int(size));
  // fread may come back short (a file shrinking under us, a signal): only
  // the bytes actually read are data.
  size_t total = 0;
  while (total < size_t(size)) {
    size_t n = fread(buffer.data() + total, 1, size_t(size) - total, file.get());
    total += n;
    // Zero bytes means end of file or an error; ferror below tells which.
    if (n == 0) break;
  }
  // An empty file lands here too: total stays 0.
  if (total == 0 || ferror(file.get())) {
    // errno is saved because the wipe and clear could change it, and StdlibException takes its
    // number from errno.
    int err = errno;
    secureZero(buffer.data(), size_t(buffer.length()));
    buffer.clear();
    errno = err;
    throw StdlibException("Reading from file failed");
  }
  buffer.resize(int(total));
  return buffer;
}

void fileCopyFd(int from, int to, const char* name) {
  // 64 KiB on the stack; each chunk is written out fully before the next read.
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemExceptionFmt("read(%s)", errno, name);
    // End of input stops the copy; neither descriptor is closed.
    if (n == 0) return;
    // write may take fewer bytes than asked, so this loops until the whole chunk is out.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) throw SystemExceptionFmt("write(%s)", errno, name);
      done += w;
    }
  }
}

void throwIfNegative(int64_t result, const char* fmt, ...) {
  if (result >= 0) return;
  // errno is saved first because formatting the text may change it.
  int err = errno;
  va_list args;
  va_start(args, fmt);
  char text[Exception::MessageSize] = "";
  vstrAppendFormat(text, sizeof(text), fmt, args);
  va_end(args);
  throw SystemException(text, err);
}

}  // namespace plat
