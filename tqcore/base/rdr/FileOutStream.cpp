/*
 * Implements a buffered output stream over a stdio FILE, plus a transacted variant that writes
 * into the temporary file held by a plat::TransactedFile. The base stream records whether it owns
 * its FILE and closes only owned ones. The transacted stream attaches the temporary file unowned,
 * so plat::TransactedFile keeps control of it, and detaches it before it commits or discards.
 */
#include "tqcore/base/rdr/FileOutStream.h"

#include <cerrno>

#include "tqcore/base/plat/FilePtr.h"

namespace rdr {

FileOutStream::FileOutStream(const char* path, int flags) : file(nullptr), owns(false) {
  if (!path) return;
  // "-" is standard output, which the FilePtr hands over without ownership.
  plat::FilePtr opened(path, plat::FilePtr::ModeWrite, flags);
  owns = opened.isOwned();
  file = opened.release();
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
  // As the header says, pending bytes are dropped rather than written: flushed is moved up to ptr
  // before writeBuffered runs.
  flushed = ptr;
  writeBuffered(false);
}

int FileOutStream::writeData(const uint8_t* data, int len, bool) {
  // With no file attached, fwrite is never called, so errno is set to EBADF here before the same
  // exception is thrown.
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
  // Detaching leaves file null, so the base destructor neither flushes nor closes. It runs after
  // transacted has already been destroyed.
  attach(nullptr, false);
}

void TransactedFileOutStream::commit() {
  // The order matters. First flush while the temporary file is still attached, then detach so this
  // stream no longer refers to it, then let transacted move it over the target.
  flush();
  attach(nullptr, false);
  transacted.commit();
}

}  // namespace rdr
