/*
 * Ends reading of an in-memory block by throwing once every byte of the block has been consumed.
 */
#include "tqcore/base/rdr/MemInStream.h"

namespace rdr {

bool MemInStream::overrun(int) { throw EndOfStream("End of in-memory input stream"); }

}  // namespace rdr
