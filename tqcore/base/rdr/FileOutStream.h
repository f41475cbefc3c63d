// rdr::FileOutStream: the buffered output stream over a stdio file;
// rdr::TransactedFileOutStream writes a file under a temporary name and
// replaces the target only on commit.
#pragma once

#include <cstdio>

#include "tqcore/base/plat/TransactedFile.h"
#include "tqcore/base/rdr/BufferedOutStream.h"

namespace rdr {

class FileOutStream : public BufferedNBOutStream {
public:
  // Opens path for writing when one is given ("-" is standard output, held
  // without ownership; a file is created 0664, or 0600 with
  // plat::FilePtr::FlagPrivate; truncated, or appended to with
  // plat::FilePtr::FlagAppend). A file that cannot be opened throws
  // plat::SystemExceptionFmt "Error opening \"<path>\"" unless
  // plat::FilePtr::FlagNoThrow is set.
  explicit FileOutStream(const char* path = nullptr, int flags = 0);
  // When a file is open: writes out pending data (errors are ignored here;
  // flush first to see them) and closes it when owned.
  ~FileOutStream() override;

  // Adopts another open stream; the previous one is closed only when owned.
  // Null detaches.
  void attach(FILE* file, bool owns);
  FILE* getFile() const { return file; }

protected:
  // One fwrite of len bytes; failure throws plat::StdlibException
  // "writing to file failed".
  int writeData(const uint8_t* data, int len, bool wait) override;
  // Drops pending data without writing it (for a file about to be discarded).
  void discardPending();

private:
  FILE* file;
  bool owns;
};

class TransactedFileOutStream : public FileOutStream {
public:
  // Writes to path + ".tmp" (see plat::TransactedFile); throws when that
  // file cannot be created.
  explicit TransactedFileOutStream(const char* path, int flags = 0);
  // Without commit: the temporary file is removed, the target untouched.
  ~TransactedFileOutStream() override;

  // Flushes, detaches and moves the file over the target; failures throw.
  void commit();

private:
  plat::TransactedFile transacted;
};

}  // namespace rdr
