/*
 * Reads a stdio file for the buffered input stream. The stream owns the FILE and closes it only
 * when it opened it itself, or when it was handed one with owns set. readData returns whatever
 * fread delivers. A read of nothing means end of file, or an error when ferror says so.
 */
#include "tqcore/base/rdr/FileInStream.h"

#include "tqcore/base/plat/FilePtr.h"

namespace rdr {

FileInStream::FileInStream(const char* path, int flags) : file(nullptr), owns(false) {
  rewindable = false;
  // Without a path no file is held, and every read throws end of file.
  if (!path) return;
  // "-" is standard input, which the FilePtr hands over without ownership.
  plat::FilePtr opened(path, plat::FilePtr::ModeRead, flags);
  // Ownership is read from the FilePtr before release takes the FILE from it.
  owns = opened.isOwned();
  file = opened.release();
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
  // fread returned nothing, so ferror tells an error apart from end of file.
  if (ferror(file)) throw plat::StdlibException("reading from file failed");
  throw EndOfStream("End of file");
}

}  // namespace rdr
