// rdr::OutStreamV4: message frames with the V4 header that all IPC of the
// system uses: two bytes, big-endian, bit 15 = last frame of the message,
// bits 0-14 = payload length; at most 32766 payload bytes per frame.
#pragma once

#include "tqcore/base/rdr/FramedOutStream.h"

namespace rdr {

class OutStreamV4 : public FramedOutStream {
public:
  static const int MaxPayload = 32766;
  static const int HeaderSize = 2;

  explicit OutStreamV4(OutStream* underlying = nullptr)
      : FramedOutStream(underlying, MaxPayload, HeaderSize) {}

protected:
  void writeHeader(int length, bool last, bool) final {
    writeU16(uint16_t((last ? 0x8000 : 0) | length));
  }
};

}  // namespace rdr
