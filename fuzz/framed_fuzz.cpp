// Framed messages from a peer whose bytes arrive in pieces: the first byte
// chooses the piece sizes and the pipe's buffer size, the rest is what the
// peer sent. No crash, and reading each message transactionally as the
// pieces arrive gives the same messages as reading all bytes at once.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rdr/InStreamV4.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemIoStream.h"

namespace {

// Reads one whole message payload; throws what the stream throws.
std::string readPayload(rdr::InStreamV4& in) {
  std::string payload;
  while (!in.atEndOfMsg()) payload.push_back(char(in.readU8()));
  in.endMsg();
  return payload;
}

// Every complete message of the bytes, read at once.
std::vector<std::string> readAtOnce(const uint8_t* data, size_t size) {
  std::vector<std::string> messages;
  rdr::MemInStream source(data, int(size));
  rdr::InStreamV4 in(&source);
  try {
    for (;;) {
      in.startMsg();
      messages.push_back(readPayload(in));
    }
  } catch (const rdr::EndOfStream&) {
  }
  return messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  unsigned seed = data[0];
  data++;
  size--;
  std::vector<std::string> expected = readAtOnce(data, size);

  rdr::MemIoStream pipe(nullptr, -1, 8 + int(seed % 8) * 8);
  rdr::InStreamV4 in(&pipe);
  std::vector<std::string> got;
  fuzzFeedInPieces(data, size, seed * 2654435761u + 1, 9, [&](const uint8_t* piece, size_t n) {
    pipe.writeBytes(piece, int(n));
    pipe.flush();
    // Read every message that is complete; a blocked read goes back to the
    // message start and waits for the next piece.
    for (;;) {
      try {
        if (!in.startMsg(false)) break;
        got.push_back(readPayload(in));
      } catch (const rdr::BlockException&) {
        FUZZ_CHECK(in.pos() == 0);
        break;
      }
    }
    return true;
  });
  FUZZ_CHECK(got == expected);
  return 0;
}
