// plat::FilePtr: the owning holder of one stdio stream. It opens files by
// path with the system's open modes and flags, reads lines as repaired
// UTF-8 and closes the stream when it lets go of it.
#pragma once

#include <cstdio>

#include "tqcore/base/plat/NonCopyable.h"

namespace plat {

class DString;

class FilePtr : public NonCopyable {
public:
  // Open modes (first argument of open).
  enum Mode { ModeRead = 0, ModeWrite = 1, ModeReadWrite = 2 };
  // Open flags (bits of the second argument of open).
  enum Flags {
    FlagAppend = 1,          // write mode: append instead of truncate
    FlagCreate = 2,          // read-write mode: create the file when missing
    FlagCreateTruncate = 4,  // read-write mode: create and truncate
    FlagPrivate = 16,        // create with permissions 0600 instead of 0664
    FlagNoThrow = 32,        // a file that cannot be opened leaves the holder empty
  };

  // Empty, not owning.
  FilePtr() : owned_(false), logCloseErrors_(true), stream_(nullptr) {}
  // Holds stream; closes it at the end when owned.
  explicit FilePtr(FILE* stream, bool owned = true)
      : owned_(owned), logCloseErrors_(true), stream_(stream) {}
  // Empty, then open(path, mode, flags), with its exceptions.
  FilePtr(const char* path, int mode, int flags = 0);
  // Closes an owned stream; a close error is logged on the source "FilePtr"
  // (when log close errors is on) and never thrown.
  ~FilePtr();

  // Lets go of the current stream, then opens path: "-" is standard input
  // (mode 0) or standard output (mode 1), held without ownership; mode 2 on
  // "-" throws plat::Exception "Invalid mode for stdin/stdout". A file that
  // cannot be opened throws plat::SystemExceptionFmt
  // "Error opening \"<path>\"" unless FlagNoThrow is set (then empty).
  void open(const char* path, int mode, int flags = 0);

  // Closes the current stream when owned and holds stream instead. When
  // fclose failed, plat::StdlibException "fclose" is thrown after the new
  // stream is held.
  void reset(FILE* stream = nullptr, bool owned = true);
  // Hands the stream over to the caller; the holder is empty afterwards.
  FILE* release() { FILE* f = stream_; stream_ = nullptr; owned_ = false; return f; }

  // fflush; failure throws plat::StdlibException "fflush".
  void flush();

  // Reads one line without its final line feed into line (replacing it),
  // repairing invalid UTF-8. True when a line or a last unterminated piece
  // was read, false at end of file; a read error throws
  // plat::SystemException "Error reading from file".
  bool readLine(DString& line);

  // Whether the destructor logs close errors (on by default).
  void setLogCloseErrors(bool on) { logCloseErrors_ = on; }

  FILE* get() const { return stream_; }
  operator FILE*() const { return stream_; }
  bool isOpen() const { return stream_ != nullptr; }
  bool isOwned() const { return owned_; }

private:
  bool owned_;
  bool logCloseErrors_;
  FILE* stream_;
};

}  // namespace plat
