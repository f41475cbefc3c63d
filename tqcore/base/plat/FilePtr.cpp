/*
 * Opens files by path and holds one stdio stream. openArguments turns a mode and flags into the
 * open() flags and fdopen-style mode that fileOpenStream needs. The path "-" maps to standard
 * input or output, which are held without ownership. reset swaps in a new stream and then closes
 * the old one if it was owned. The destructor catches and logs close errors on the "FilePtr"
 * source instead of throwing them. readLine joins fixed-size fgets chunks into one line.
 */
#include "tqcore/base/plat/FilePtr.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/LogSrc.h"

namespace plat {

namespace {

// Built with the other static sources, so that the "Log" setting applied
// at start-up reaches it; one built on first use would have no destinations.
LogSrc filePtrLog("FilePtr");

// The open() flags and fdopen() mode of an open mode and its flags.
void openArguments(int mode, int flags, int& openFlags, const char*& stdioMode) {
  // Any mode other than 0 or 1 falls to the default branch, so it behaves as read-write.
  switch (mode) {
    case FilePtr::ModeRead:
      openFlags = O_RDONLY;
      stdioMode = "r";
      break;
    case FilePtr::ModeWrite:
      if (flags & FilePtr::FlagAppend) {
        openFlags = O_WRONLY | O_CREAT | O_APPEND;
        stdioMode = "a";
      } else {
        openFlags = O_WRONLY | O_CREAT | O_TRUNC;
        stdioMode = "w";
      }
      break;
    default:
      // FlagCreateTruncate is tested before FlagCreate, so passing both truncates. FlagCreate
      // alone uses "r+" because "w+" would empty an existing file.
      if (flags & FilePtr::FlagCreateTruncate) {
        openFlags = O_RDWR | O_CREAT | O_TRUNC;
        stdioMode = "w+";
      } else if (flags & FilePtr::FlagCreate) {
        openFlags = O_RDWR | O_CREAT;
        stdioMode = "r+";
      } else {
        openFlags = O_RDWR;
        stdioMode = "r+";
      }
      break;
  }
}

}  // namespace

FilePtr::FilePtr(const char* path, int mode, int flags)
    : owned_(false), logCloseErrors_(true), stream_(nullptr) {
  // The members start empty, so the reset inside open has nothing to close here.
  this->open(path, mode, flags);
}

FilePtr::~FilePtr() {
  try {
    // With no arguments, reset closes an owned stream and leaves the holder empty. Its exception
    // is caught so the destructor never throws.
    reset();
  } catch (Exception& e) {
    if (logCloseErrors_) filePtrLog.error("%s", e.str());
  }
}

void FilePtr::open(const char* path, int mode, int flags) {
  // The held stream is released first, so a failed open with FlagNoThrow leaves the holder empty
  // rather than still holding the old stream.
  reset();
  if (strcmp(path, "-") == 0) {
    if (mode == ModeRead) reset(stdin, false);
    else if (mode == ModeWrite) reset(stdout, false);
    else throw Exception("Invalid mode for stdin/stdout");
    return;
  }
  int openFlags;
  const char* stdioMode;
  openArguments(mode, flags, openFlags, stdioMode);
  // The permission bits only take effect when O_CREAT actually creates the file.
  FILE* stream = fileOpenStream(path, openFlags, (flags & FlagPrivate) ? 0600 : 0664, stdioMode);
  if (!stream) {
    if (flags & FlagNoThrow) return;
    // errno is read right after the failed call, before anything else can change it.
    throw SystemExceptionFmt("Error opening \"%s\"", errno, path);
  }
  reset(stream, true);
}

void FilePtr::reset(FILE* stream, bool owned) {
  // The new stream is stored before fclose runs, so a throwing close still leaves the holder
  // pointing at the new stream.
  FILE* old = stream_;
  bool oldOwned = owned_;
  stream_ = stream;
  owned_ = owned;
  // Holding the same stream again must not close it under the new holder.
  if (old && oldOwned && old != stream && fclose(old) != 0) throw StdlibException("fclose");
}

void FilePtr::flush() {
  if (fflush(stream_) != 0) throw StdlibException("fflush");
}

bool FilePtr::readLine(DString& line) {
  line.clear();
  bool gotAny = false;
  // fgets takes at most 1023 characters per call. For example, a 3000-character line arrives as
  // 1023 + 1023 + 954 characters, and the newline comes with the last piece.
  char chunk[1024];
  for (;;) {
    if (!fgets(chunk, sizeof(chunk), stream_)) {
      if (ferror(stream_)) throw SystemException("Error reading from file", errno);
      break;
    }
    gotAny = true;
    size_t n = strlen(chunk);
    if (n > 0 && chunk[n - 1] == '\n') {
      line.append(chunk, int(n - 1));
      break;
    }
    line.append(chunk, int(n));
  }
  // This is false only when the very first fgets hit end of file. A final line without a newline
  // still returns true.
  if (!gotAny) return false;
  line.makeValidUtf8();
  return true;
}

}  // namespace plat
