#include "tqcore/base/rdr/MemInStream.h"

namespace rdr {

MemInStream::MemInStream(const void* data, int length) {
  start = static_cast<const uint8_t*>(data);
  ptr = checkpointPtr = start;
  end = start + (length > 0 ? length : 0);
}

bool MemInStream::overrun(int) { throw EndOfStream("End of in-memory input stream"); }

}  // namespace rdr
