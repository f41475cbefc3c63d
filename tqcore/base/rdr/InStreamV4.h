// rdr::InStreamV4: reads messages framed with the V4 header (two bytes,
// big-endian, bit 15 = last frame, bits 0-14 = payload length); frames of
// any length 0 to 32767 are accepted, empty ones anywhere.
#pragma once

#include "tqcore/base/rdr/FramedInStream.h"

namespace rdr {

class InStreamV4 : public FramedInStream {
public:
  explicit InStreamV4(InStream* underlying = nullptr) : FramedInStream(underlying) {}

protected:
  bool readFrameHeader(int* length, bool* last, bool wait) final {
    if (!wait && in->nUnread() == 0 && !in->check(false, 2)) return false;
    uint8_t b0, b1;
    if (in->nUnread() >= 2) {
      const uint8_t* p = in->consume(2);
      b0 = p[0];
      b1 = p[1];
    } else {
      b0 = in->readU8();
      b1 = in->readU8();
    }
    *length = (b0 & 0x7f) << 8 | b1;
    *last = (b0 >> 7) != 0;
    return true;
  }
};

}  // namespace rdr
