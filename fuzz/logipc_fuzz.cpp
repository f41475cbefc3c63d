// Log records over IPC as the receiving side reads them: the bytes are the
// body of one "logMsg" (level, source, text of at most 1024 bytes). No
// crash; a text length above 1024 must be refused.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/LogSrcViaIpc.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/rdr/MemInStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static plat::LogSrcViaIpc admin("FuzzAdmin");
  static io::MsgIpc from(nullptr, "Fuzz", false, false);
  rdr::MemInStream body(data, int(size));
  try {
    admin.handleMessage("logMsg", body, from);
  } catch (const rdr::StringTooLongException&) {
    // The text length field is beyond 1024: the length was read after the
    // level (4 bytes) and the source (1 + n bytes).
    FUZZ_CHECK(size >= 5u + data[4] + 4u);
    const uint8_t* len = data + 5 + data[4];
    uint32_t textLen = uint32_t(len[0]) << 24 | uint32_t(len[1]) << 16 | uint32_t(len[2]) << 8 | len[3];
    FUZZ_CHECK(textLen > 1024);
  } catch (const plat::Exception&) {
    // Cut off: rdr::EndOfStream and its kin.
  }
  return 0;
}
