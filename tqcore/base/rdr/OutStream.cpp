/*
 * Out-of-line parts of OutStream: the slow path of writeBytes, the do-nothing defaults of its
 * virtual hooks, and the length-prefixed string writers.
 */
#include "tqcore/base/rdr/OutStream.h"

#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/StrUtil.h"

namespace rdr {

void OutStream::writeBytesSlow(const uint8_t* p, int len) {
  while (len > 0) {
    int room = int(end - ptr);
    if (room <= 0) {
      // overrun is called only when the window is full, and it is asked for len single-byte items.
      room = overrun(1, len);
      // overrun's count of items can exceed what the window really holds, so room is capped at the
      // window.
      if (room > int(end - ptr)) room = int(end - ptr);
    }
    int n = len < room ? len : room;
    // A chunk of zero would make the loop spin forever, so overrun must make room or throw.
    PLAT_ASSERT(n > 0);
    memcpy(ptr, p, size_t(n));
    ptr += n;
    p += n;
    len -= n;
  }
}

void OutStream::flush() {}

OutStream* OutStream::underlying() { return this; }

int OutStream::bufferedBytes() {
  OutStream* u = underlying();
  // Delegates down the chain of streams; an innermost stream, whose underlying() is itself,
  // reports 0.
  return u == this ? 0 : u->bufferedBytes();
}

bool OutStream::shutdown() { return false; }

void OutStream::setThrowErrors(bool) {}

void OutStream::failedSetPtr(const uint8_t* p) const { PLAT_ASSERT(p >= ptr && p <= end); }

void OutStream::writeString(const char* text, int maxLen) {
  // A null text writes a zero length and no bytes.
  int len = text ? int(plat::strLenN(text, maxLen)) : 0;
  writeU32(uint32_t(len));
  writeBytes(text, len);
}

void OutStream::writeShortString(const char* text) {
  int len = text ? int(plat::strLenN(text, 255)) : 0;
  writeU8(uint8_t(len));
  writeBytes(text, len);
}

}  // namespace rdr
