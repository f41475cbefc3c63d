// rdr::BufferedInStream: an input stream that refills an owned buffer from a
// device through readData, keeping every byte from the checkpoint on so that
// transactional reads over non-blocking descriptors work.
// rdr::BufferedNonBlockableInStream adds the non-blocking switch.
#pragma once

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/rdr/InStream.h"

namespace rdr {

class OutStream;

class BufferedInStream : public InStream, public plat::NonCopyable {
public:
  static const int DefaultSize = 16800;

  // A buffer of size bytes (DefaultSize when negative); a secure buffer is
  // wiped before it is freed.
  explicit BufferedInStream(int size = -1, bool secure = false);
  // Takes over buffer, offset and flags; other is left without a buffer.
  BufferedInStream(BufferedInStream&& other) noexcept;

  int pos() override;
  // Reads a request of at least bufferSize() bytes straight from the device
  // into dst when the window is empty and nothing is kept for a rewind: one
  // copy less per byte, and one read for what the device holds.
  int readSome(void* dst, int len, bool wait) override;

  // Writes the unread buffered bytes to out as a U32 count and the bytes.
  void saveUnread(OutStream& out);
  // Reads such a count and bytes from in and appends them to the buffered
  // data. Throws plat::Exception "Too much data for InStream buffer" when
  // they do not fit behind the buffered data.
  void restoreUnread(InStream& in);

  int bufferSize() const { return buf.length(); }

protected:
  // Compacts from the checkpoint on, then reads until nItems bytes (or as
  // many as the buffer can hold behind ptr) are there; false when readData
  // returns 0.
  bool overrun(int nItems) override;
  // Reads at most maxLen bytes into buffer; 0 when nothing can be read now.
  // End of data and errors are thrown.
  virtual int readData(uint8_t* buffer, int maxLen) = 0;

  // Bytes before the buffer, modulo 2^32 so that any amount may pass.
  uint32_t offset;
  plat::MBuf<unsigned char> buf;
};

class BufferedNonBlockableInStream : public BufferedInStream {
public:
  explicit BufferedNonBlockableInStream(int size = -1, bool secure = false)
      : BufferedInStream(size, secure), nonBlocking(false) {}
  BufferedNonBlockableInStream(BufferedNonBlockableInStream&& other) noexcept
      : BufferedInStream(std::move(other)), nonBlocking(other.nonBlocking) {}

  // Stores the flag and sets the checkpoint; turning non-blocking mode on
  // also makes the stream rewindable (turning it off leaves that flag).
  void setNonBlocking(bool flag);
  bool isNonBlocking() const { return nonBlocking; }

protected:
  bool nonBlocking;
};

}  // namespace rdr
