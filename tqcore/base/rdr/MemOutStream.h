// rdr::MemOutStream: builds a block of bytes in memory (message bodies, file
// contents, formatted text), growing by doubling, optionally up to a maximum.
// The block comes from malloc and grows with realloc, so that glibc moves a
// large one by remapping its pages instead of copying them; a large block is
// also offered transparent huge pages, which makes its first touch (a
// downloaded body's) much cheaper than page by page, and is sized in whole
// huge pages so that they cover all of it and survive its moves.
#pragma once

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/rdr/OutStream.h"

namespace rdr {

class MemOutStream : public OutStream {
public:
  // A buffer of initialSize bytes (256 when negative), allocated at once;
  // maxSize 0 means unbounded.
  explicit MemOutStream(int initialSize = -1, int maxSize = 0);
  ~MemOutStream() override;
  MemOutStream(const MemOutStream&) = delete;
  MemOutStream& operator=(const MemOutStream&) = delete;

  // Makes room for all len bytes at once, then copies. A bounded stream
  // without room for them throws rdr::OutStreamFull "OutStream full".
  void writeBytes(const void* data, int len) override;
  int length() override { return int(ptr - start); }
  // maximum - length, or 2147483647 when unbounded.
  int spaceAvailable() override;
  // Grows the buffer to at least max(length + itemSize * nItems, 2 * size),
  // cut to the maximum (a large block is rounded up to whole huge pages; the
  // window still ends at the maximum); returns how many of the nItems fit now. Without room for
  // one item (bounded, or at the 2 GiB ceiling) throws rdr::OutStreamFull
  // "OutStream full".
  int overrun(int itemSize, int nItems) override;

  // The bytes written so far (length() of them).
  const uint8_t* data() const { return start; }
  // The size of the current buffer.
  int bufferSize() const { return size; }
  // Sets the maximum (0: unbounded).
  void setMaxSize(int maxSize);
  // Grows the buffer in one step to hold at least total bytes (no doubling,
  // cut to the maximum); a buffer that is large enough is kept. Where the
  // system has transparent huge pages, a large block (two huge pages or
  // more) is a new one that starts on a huge-page boundary, spans whole huge
  // pages and is advised for them as a whole; elsewhere it is rounded up as
  // in overrun. For a body of known size: reserve(declared) makes it the
  // one block it is read into.
  void reserve(int total);
  // Hands the written bytes to the caller as a new[] block of length() bytes
  // (a copy: text results, which are small); the stream is left empty.
  uint8_t* release();
  // The written bytes become buf's contents without a copy: the block itself
  // moves over, its spare room trimmed first unless buf is secure (its old
  // contents are freed, wiped first when it is secure); the stream is left
  // empty.
  void releaseInto(plat::MBuf<unsigned char>& buf);
  // The written bytes, as text, replace out's text; the stream is left empty.
  void releaseIntoDString(plat::DString& out);
  // Appends one 0 byte unless the data already ends with one; the maximum is
  // lifted by one byte for it.
  void ensureNulTerminated();

private:
  void setWindowEnd();
  // Moves the block to newSize bytes with realloc, keeping the written bytes.
  void resizeBlock(int64_t newSize);
  void freeBlock();

  uint8_t* start;
  int size;
  int maxSize;
};

}  // namespace rdr
