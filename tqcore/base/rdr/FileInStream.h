// rdr::FileInStream: the buffered input stream over a stdio file (resource
// and configuration files); not rewindable.
#pragma once

#include <cstdio>

#include "tqcore/base/rdr/BufferedInStream.h"

namespace rdr {

class FileInStream : public BufferedInStream {
public:
  // Opens path for reading when one is given ("-" is standard input, held
  // without ownership). A file that cannot be opened
  // throws plat::SystemExceptionFmt "Error opening \"<path>\"" unless
  // plat::FilePtr::FlagNoThrow is set in flags (then no file is held).
  explicit FileInStream(const char* path = nullptr, int flags = 0);
  // Adopts an open stream; closes it at the end when owns is set.
  FileInStream(FILE* file, bool owns);
  ~FileInStream() override;

  FILE* getFile() const { return file; }

protected:
  // At least one byte; end of file throws rdr::EndOfStream "End of file",
  // a read error plat::StdlibException "reading from file failed".
  int readData(uint8_t* buffer, int maxLen) override;

private:
  FILE* file;
  bool owns;
};

}  // namespace rdr
