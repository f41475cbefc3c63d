// Files by path and by stdio stream: existence and size, removing,
// renaming and rotating, opening with close-on-exec, permissions, advisory
// locks and whole-file reading. Throwing forms raise plat::SystemException
// (or its Fmt form) naming the operation; quiet forms keep errno.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

#include "tqcore/base/plat/MBuf.h"

namespace plat {

class FilePtr;

// --- By path ---

// True when stat succeeds; false for ENOENT and ENOTDIR; other errors throw
// "fileExists(<path>)".
bool fileExists(const char* path);
// The quiet form: true when stat succeeds.
bool pathExists(const char* path);

// The size from stat; failure throws "fileGetSize(<path>)".
int64_t fileGetSize(const char* path);
// The modification time as wall-time ticks; failure throws "fileGetTime(<path>)".
int64_t fileGetTime(const char* path);

// remove(); failure throws "fileRemove(<path>)".
void fileRemove(const char* path);
// remove(); true on success.
bool tryFileRemove(const char* path);

// rename(); failure throws "fileRename(<old>,<new>)".
void fileRename(const char* oldPath, const char* newPath);
// rename(); true on success.
bool tryFileRename(const char* oldPath, const char* newPath);

// Keeps numbered older copies: "<base><suffix><n-1>" becomes
// "<base><suffix><n>" for n from count down to 2 (errors ignored), then
// (count >= 1) "<base><suffix>" becomes "<base><suffix>1", and finally base
// becomes "<base><suffix>". Returns whether that last rename succeeded.
// fileRotate("log", ".bak", 2): log.bak1 -> log.bak2, log.bak -> log.bak1, log -> log.bak.
bool fileRotate(const char* base, const char* suffix, int count);

// open() with O_CLOEXEC added; -1 on failure (errno kept).
int tryFileOpenFd(const char* path, int flags, mode_t mode = 0666);
// The same; failure throws "fileOpenFd(<path>)".
int fileOpenFd(const char* path, int flags, mode_t mode = 0666);
// open() with O_CLOEXEC added, then fdopen with stdioMode; null on failure
// with errno kept (the descriptor is closed).
FILE* fileOpenStream(const char* path, int flags, mode_t mode, const char* stdioMode);

// Keeps only the owner and special permission bits (mode & 07700) when any
// group or other bit is set. The entry must be this effective user's own:
// another user's entry is refused ("fileMakePrivate/chown(<path>)", EPERM),
// never taken over, and a symbolic link is refused ("fileMakePrivate/stat(<path>)",
// ELOOP). Other failures throw "fileMakePrivate/stat(<path>)" or
// "fileMakePrivate/chmod(<path>)".
void fileMakePrivate(const char* path);
// The descriptor form: "fileMakePrivate/fstat", "fileMakePrivate/fchown"
// (another user's file, EPERM) or "fileMakePrivate/fchmod".
void fileMakePrivate(FILE* stream);

// Gives the open stream the permission bits of the file at path; false (and
// nothing changed) when path does not exist. Errors throw
// "fileCopyPerms/stat(<path>)" or "fileCopyPerms/fchmod".
bool fileCopyPerms(const char* path, FILE* stream);
// Sets the sticky bit when it is not set; errors throw
// "fileMakeSticky/stat(<path>)" or "fileMakeSticky/chmod(<path>)".
void fileMakeSticky(const char* path);
// True when path names the same file (device and inode) as fd; false when
// path does not exist. Errors throw "fileIsSameAsFd/fstat" or
// "fileIsSameAsFd/stat(<path>)".
bool fileIsSameAsFd(int fd, const char* path);

// --- By stream ---

// fread of up to n bytes; the count read. At end of file throws
// rdr::EndOfStream "End of file"; a read error plat::StdlibException
// "reading from file failed".
size_t fileRead(FILE* stream, void* buffer, size_t n);
// ftello; failure throws "fileTell".
int64_t fileTell(FILE* stream);
// fseeko; failure throws "fileSeek".
void fileSeek(FILE* stream, int64_t offset, int whence);
// fseeko; true on success.
bool tryFileSeek(FILE* stream, int64_t offset, int whence);
// The stream's size: seeks to the end and back to where it was.
int64_t fileSize(FILE* stream);
// ftruncate of the stream's descriptor, repeated while interrupted; failure
// throws "fileTruncate()".
void fileTruncate(FILE* stream, int64_t length);

// An exclusive advisory lock on the whole file (fcntl), waiting for it when
// wait is set. True when taken; false when another process holds it; other
// errors throw "fileLock".
bool fileLock(FILE* stream, bool wait);
// Releases the lock; errors throw "fileUnlock".
void fileUnlock(FILE* stream);

// The rest of the file from the current position (normally all of it):
// a size (fileSize) above maxSize throws plat::Exception
// "Error: file is too large (<size> > <max>)". Reads until that size or end
// of file and returns only the bytes read; nothing read (an empty file too)
// or a read error throws plat::StdlibException "Reading from file failed",
// the partly filled buffer wiped first.
MBuf<unsigned char> fileReadAll(FilePtr& file, int maxSize);

// Copies everything that can be read from the descriptor from to the
// descriptor to, retrying after EINTR and short writes; a failure throws
// plat::SystemException "read(<name>)" or "write(<name>)".
void fileCopyFd(int from, int to, const char* name);

// When result is negative, throws plat::SystemException with the formatted
// text and the current errno.
void throwIfNegative(int64_t result, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace plat
