// rdr::MemInStream: reads a block of bytes in memory (not owned), e.g. a
// message body or a file's contents; rewindable.
#pragma once

#include "tqcore/base/rdr/InStream.h"

namespace rdr {

class MemInStream : public InStream {
public:
  MemInStream(const void* data, int length) : start(static_cast<const uint8_t*>(data)) {
    ptr = checkpointPtr = start;
    end = start + (length > 0 ? length : 0);
  }

  // Bytes consumed from the block.
  int pos() override { return int(ptr - start); }
  // As for any stream, without the virtual call to pos.
  int setCheckpoint() override {
    checkpointPtr = ptr;
    checkpointPos = int(ptr - start);
    return checkpointPos;
  }
  // True when the whole block has been read.
  bool atEndOfMsg() override { return ptr == end; }

protected:
  // The block has no more: throws rdr::EndOfStream "End of in-memory input stream".
  bool overrun(int nItems) override;

private:
  const uint8_t* start;
};

}  // namespace rdr
