// MemIoStream's saved state from any bytes: the first byte chooses the
// buffer size, then comes the state, then a script of operations on the
// restored stream. No crash, a bad state refused with plat::Exception, and
// each save read back into a fresh stream saves to the same bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemIoStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

std::string save(rdr::MemIoStream& s) {
  rdr::MemOutStream out;
  s.serialize(out);
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
}

// Saves s, restores the save into a fresh stream, checks that it saves the
// same and that its positions match, and returns the fresh stream.
std::unique_ptr<rdr::MemIoStream> roundTrip(rdr::MemIoStream& s, int bufSize) {
  std::string saved = save(s);
  auto copy = std::make_unique<rdr::MemIoStream>(nullptr, -1, bufSize);
  rdr::MemInStream in(saved.data(), int(saved.size()));
  copy->deserialize(in);
  FUZZ_CHECK(in.pos() == int(saved.size()));
  FUZZ_CHECK(save(*copy) == saved);
  FUZZ_CHECK(copy->pos() == s.pos());
  FUZZ_CHECK(copy->length() == s.length());
  return copy;
}

void run(rdr::MemIoStream& first, int bufSize, const uint8_t* script, size_t n) {
  std::unique_ptr<rdr::MemIoStream> owned;
  rdr::MemIoStream* s = &first;
  uint8_t scratch[256];
  for (size_t i = 0; i < n; i++) {
    uint8_t op = script[i], arg = uint8_t(op >> 3);
    try {
      switch (op & 7) {
        case 0:
          for (int k = 0; k < arg; k++) scratch[k] = uint8_t(k);
          s->writeBytes(scratch, arg);
          break;
        case 1: s->writeU32(0x01020304u); break;
        case 2: s->flush(); break;
        case 3: s->readBytes(scratch, arg); break;
        case 4: s->setCheckpoint(); break;
        case 5: s->rewind(); break;
        case 6:
          owned = roundTrip(*s, bufSize);
          s = owned.get();
          break;
        default: s->skip(arg); break;
      }
    } catch (const rdr::BlockException&) {
    } catch (const rdr::OutStreamFull&) {
    } catch (const plat::Exception& e) {
      // Reading past a closed stream's end; writing to it.
    }
    // What was written and not read never exceeds what the buffers hold.
    uint32_t unread = uint32_t(s->length()) - uint32_t(s->pos());
    FUZZ_CHECK(int64_t(unread) <= int64_t(s->maxBuffers()) * bufSize);
  }
  roundTrip(*s, bufSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) return 0;
  int bufSize = 1 + data[0] % 32;
  rdr::MemInStream in(data + 1, int(size - 1));
  rdr::MemIoStream s(nullptr, -1, bufSize);
  try {
    s.deserialize(in);
  } catch (const plat::Exception&) {
    return 0;  // refused, or the bytes ended first
  }
  int used = in.pos();
  run(s, bufSize, data + 1 + used, size - 1 - size_t(used));
  return 0;
}
