// Named messages read from a peer whose bytes arrive in pieces: the first
// byte chooses the piece sizes, the rest is what the peer sent. No crash,
// and the messages dispatched as the pieces arrive (with transactional
// reads) are the same as when all bytes arrive at once; so is whether the
// channel was closed by a bad message.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/rdr/MemIoStream.h"
#include "tqcore/base/rdr/NullOutStream.h"

namespace {

// A connection over an in-memory pipe, fed by the target; it keeps the
// handler the channel installs so that the target can deliver events.
class MemIo : public io::Io {
public:
  MemIo() : pipe(nullptr, -1, 64) {
    inStream = &pipe;
    outStream = &out;
  }
  void setHandler(io::IoHandler* h, bool) override { handler = h; }
  void shutdown(bool, bool) override { delete this; }
  plat::String displayName() override { return plat::String("<mem>"); }
  plat::String peerEndpoint() override { return plat::String(""); }
  plat::String peerAddress() override { return plat::String(""); }
  plat::String myEndpoint() override { return plat::String(""); }
  void setTimeout(int) override {}

  rdr::MemIoStream pipe;
  rdr::NullOutStream out;
  io::IoHandler* handler = nullptr;
};

// "a" records the whole body; "b" takes one byte and leaves the rest to be
// skipped; "c" takes a U16 length and that many bytes.
struct Readers : io::MsgIpc::Reader, io::MsgIpc::Callback {
  bool handleMessage(const char* name, rdr::InStream& body, io::MsgIpc&) override {
    std::string text = name;
    text += ':';
    if (name[0] == 'a') {
      while (!body.atEndOfMsg()) text += char(body.readU8());
    } else if (name[0] == 'b') {
      text += char(body.readU8());
    } else {
      int len = body.readU16();
      std::string bytes(size_t(len), 0);
      const uint8_t* p = body.readBytes(&bytes[0], len);
      text.append(reinterpret_cast<const char*>(p), size_t(len));
    }
    got.push_back(text);
    return true;
  }
  void closed(io::MsgIpc&) override { ++closedCount; }
  std::vector<std::string> got;
  int closedCount = 0;
};

struct Run {
  Readers readers;
  io::MsgIpc msgIpc{&readers, "Fuzz", false, false};
  MemIo* io = new MemIo;
  Run() {
    msgIpc.addReader("a", &readers);
    msgIpc.addReader("b", &readers);
    msgIpc.addReader("c", &readers);
    msgIpc.accept(io);
  }
  // Hands bytes to the channel; false once it has closed.
  bool feed(const uint8_t* data, size_t n) {
    if (readers.closedCount) return false;
    io->pipe.writeBytes(data, int(n));
    io->pipe.flush();
    io->handler->ioReadable(*io);
    return readers.closedCount == 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  unsigned seed = data[0];
  data++;
  size--;

  Run whole;
  whole.feed(data, size);

  Run pieces;
  fuzzFeedInPieces(data, size, seed * 2654435761u + 1, 7,
                   [&](const uint8_t* piece, size_t n) { return pieces.feed(piece, n); });
  FUZZ_CHECK(pieces.readers.got == whole.readers.got);
  FUZZ_CHECK(pieces.readers.closedCount == whole.readers.closedCount);
  return 0;
}
