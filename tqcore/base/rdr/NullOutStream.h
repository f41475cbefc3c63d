// rdr::NullOutStream: counts what is written to it and throws it away
// (stands in for a connection's output while there is none).
#pragma once

#include "tqcore/base/rdr/BufferedOutStream.h"

namespace rdr {

class NullOutStream : public BufferedNBOutStream {
public:
  NullOutStream() : BufferedNBOutStream(1024) {}

  // Only counts the bytes.
  void writeBytes(const void*, int len) override {
    if (len > 0) offset += len;
  }

protected:
  int writeData(const uint8_t*, int len, bool) override { return len; }
};

}  // namespace rdr
