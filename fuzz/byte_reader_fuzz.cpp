// Fields gathered by a ByteReader from a peer whose bytes arrive in pieces.
// The peer's bytes describe the fields: a kind byte k, then a string (a U32
// length and its bytes) when k % 3 is 0, k / 4 bytes when it is 1, or k / 4
// bytes skipped when it is 2. No crash, no allocation sized by a length the
// bytes do not back, and the same fields as reading all bytes at once.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/ByteReader.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemIoStream.h"

namespace {

// Strings of any announced length up to the largest the reader takes: it
// must not trust the length for its allocation. A longer one ends the
// fields as "<too long>".
const uint32_t MaxString = 0x7fffffffu;
// The kind after a string too long: nothing more is read.
const int TooLong = 1000;

std::vector<std::string> readAtOnce(const uint8_t* data, size_t size) {
  std::vector<std::string> fields;
  rdr::MemInStream in(data, int(size));
  try {
    for (;;) {
      uint8_t k = in.readU8();
      if (k % 3 == 0) {
        plat::String s;
        in.readString(s, MaxString);
        fields.push_back(s.str());
      } else if (k % 3 == 1) {
        std::string bytes(size_t(k / 4), '\0');
        const uint8_t* p = in.readBytes(&bytes[0], k / 4);
        fields.push_back(std::string(reinterpret_cast<const char*>(p), size_t(k / 4)));
      } else {
        in.skip(k / 4);
        fields.push_back("<skipped>");
      }
    }
  } catch (const rdr::EndOfStream&) {
  } catch (const rdr::StringTooLongException&) {
    fields.push_back("<too long>");
  }
  return fields;
}

// The fields that are complete so far; reader and kind carry a field that
// is not yet whole over to the next piece.
void readAvailable(rdr::MemIoStream& pipe, rdr::ByteReader& reader, int& kind,
                   std::vector<std::string>& fields) {
  for (;;) {
    if (kind == TooLong) return;
    if (kind < 0) {
      reader.init(&pipe, 1);
      const uint8_t* p = reader.read(false);
      if (!p) return;
      kind = *p;
      reader.reset();
    }
    if (kind % 3 == 0) {
      reader.init(&pipe, 0);
      plat::String s;
      try {
        if (!reader.readString(s, MaxString, false)) return;
      } catch (const rdr::StringTooLongException&) {
        fields.push_back("<too long>");
        kind = TooLong;
        return;
      }
      fields.push_back(s.str());
    } else if (kind % 3 == 1) {
      reader.init(&pipe, kind / 4);
      int len = 0;
      const uint8_t* p = reader.read(false, &len);
      if (!p) return;
      FUZZ_CHECK(len == kind / 4);
      fields.push_back(std::string(reinterpret_cast<const char*>(p), size_t(len)));
    } else {
      reader.init(&pipe, kind / 4);
      if (!reader.skip(false)) return;
      fields.push_back("<skipped>");
    }
    reader.reset();
    kind = -1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  unsigned seed = data[0];
  data++;
  size--;
  std::vector<std::string> expected = readAtOnce(data, size);

  rdr::MemIoStream pipe(nullptr, -1, 16 + int(seed % 4) * 16);
  rdr::ByteReader reader;
  int kind = -1;
  std::vector<std::string> got;
  fuzzFeedInPieces(data, size, seed * 2654435761u + 7, 11, [&](const uint8_t* piece, size_t n) {
    pipe.writeBytes(piece, int(n));
    pipe.flush();
    readAvailable(pipe, reader, kind, got);
    return true;
  });
  FUZZ_CHECK(got == expected);
  return 0;
}
