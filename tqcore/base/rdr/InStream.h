// rdr::InStream: the abstract input byte stream. Bytes are read from an
// inline buffer window [ptr, end); only when the window runs dry does the
// virtual overrun refill it. Integers are big-endian. Rewindable streams
// support transactional reads: checkpoint, read, and on rdr::BlockException
// the stream is back at the checkpoint for a retry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tqcore/base/rdr/Exceptions.h"

namespace plat {
class DString;
class String;
}  // namespace plat

namespace rdr {

class InStream {
public:
  virtual ~InStream() {}

  // The current position: bytes consumed so far.
  virtual int pos() = 0;
  // Stores pos() and ptr as the checkpoint; returns the position.
  virtual int setCheckpoint();
  // Goes back to the checkpoint; a stream that is not rewindable throws
  // plat::Exception "Attempt to rewind a non-rewindable stream".
  virtual void rewind();
  // Rewinds, then skips to position; a position before the checkpoint
  // throws plat::Exception "Can't reposition before checkpoint".
  virtual void setPos(int position);
  // Whether the current message has been read to its end (false here).
  virtual bool atEndOfMsg();

protected:
  // Makes at least one more byte (ideally nItems) available in the window;
  // false when no data can be had without blocking.
  virtual bool overrun(int nItems) = 0;

public:
  // The refill step behind every read. True when data is available; false
  // when not and wait is false. With wait set and no data, throws
  // rdr::BlockException (a rewindable stream has gone back to its checkpoint).
  bool check(bool wait, int nItems);

  const uint8_t* getPtr() const { return ptr; }
  const uint8_t* getEnd() const { return end; }
  int nUnread() const { return int(end - ptr); }
  bool isRewindable() const { return rewindable != 0; }
  // Owners of connections choose transactional reading explicitly.
  void setRewindable(bool flag) { rewindable = flag; }

  uint8_t readU8() {
    if (ptr >= end) check(true, 1);
    return *ptr++;
  }
  uint16_t readU16() {
    if (end - ptr < 2) return readU16Slow();
    uint16_t v = uint16_t(ptr[0] << 8 | ptr[1]);
    ptr += 2;
    return v;
  }
  uint32_t readU32() {
    if (end - ptr < 4) return readU32Slow();
    uint32_t v = uint32_t(ptr[0]) << 24 | uint32_t(ptr[1]) << 16 | uint32_t(ptr[2]) << 8 | ptr[3];
    ptr += 4;
    return v;
  }

  // len contiguous bytes: straight from the window when all are buffered
  // (the window advances), else copied piecewise into buffer, which then
  // must hold len bytes. A negative len (a length field from a peer read as
  // a large number) throws plat::Exception "InStream: negative length"
  // before anything moves.
  const uint8_t* readBytes(void* buffer, int len) {
    // Unsigned: a negative len takes the slow path, which refuses it.
    if (size_t(end - ptr) >= size_t(len)) {
      const uint8_t* p = ptr;
      ptr += len;
      return p;
    }
    return readBytesSlow(buffer, len);
  }
  // Up to len bytes copied to dst and consumed, for a reader that moves
  // bytes out of the stream in bulk (a body into its block): what the window
  // holds, else what one refill brings. Returns how many (at least one); 0
  // when none can be had now and wait is false, and with wait set throws as
  // check. A stream over a device may read a request of at least its buffer's
  // size straight into dst when its window is empty and nothing lies between
  // checkpoint and ptr; the checkpoint then moves past the bytes, which are
  // kept nowhere else.
  virtual int readSome(void* dst, int len, bool wait);
  // Discards n bytes, refilling as needed.
  void skip(int n);
  // The next n buffered bytes, which the caller knows are there
  // (fatal assertion "nUnread() >= n"); the window moves past them.
  const uint8_t* consume(int n) {
    if (nUnread() < n) failedConsume(n);
    const uint8_t* p = ptr;
    ptr += n;
    return p;
  }
  // Moves ptr to p after the caller took bytes from the window directly
  // (fatal assertion "p >= ptr && p <= end").
  void setPtr(const uint8_t* p) {
    if (p < ptr || p > end) failedSetPtr(p);
    ptr = p;
  }

  // As many whole items as are buffered (at least one; *nItems is reduced
  // to that count), refilling once with check(wait, itemSize). Null when no
  // whole item is there and wait is false. When an item straddles the
  // refill, it is gathered into itemBuf (itemSize bytes) and *nItems is 1;
  // without itemBuf that throws "InStream overrun: buffer size exceeded".
  // *nItems must be positive (fatal assertion "*nItems > 0").
  const uint8_t* getItems(int itemSize, int* nItems, bool wait, void* itemBuf = nullptr);

  // A U32 length L, then L bytes as a new C string. L above maxLen throws
  // rdr::StringTooLongException before anything more is read. With
  // repairUtf8, invalid UTF-8 is repaired. Returns false when UTF-8 had to
  // be repaired.
  bool readString(plat::String& out, uint32_t maxLen = 0xffffffffu, bool repairUtf8 = false);
  // The same without the length prefix.
  bool readStringOfLength(plat::String& out, uint32_t len, bool repairUtf8 = false);
  // One length byte (0-255) and that many bytes; see writeShortString.
  bool readShortString(plat::String& out, bool repairUtf8 = false);
  // The common core: len bytes into dstring (replacing its text).
  bool readStringBytes(uint32_t len, plat::DString& out, bool repairUtf8);

  // One text line into out: CR dropped, LF ends the line (not stored), a 0
  // byte sets *sawNul. maxLen 0 means 262144. End of stream or message after
  // at least one stored byte ends the line; before any byte it passes on.
  // A line over maxLen empties out and throws rdr::StringTooLongException.
  // Returns false when UTF-8 had to be repaired.
  bool readLine(plat::DString& out, int maxLen = 0, bool* sawNul = nullptr, bool repairUtf8 = false);

  // A value uniformly distributed below bound (0: any value); used on random
  // streams. readUniformU32(1) is always 0.
  uint32_t readUniformU32(uint32_t bound);

protected:
  InStream() : ptr(nullptr), end(nullptr), checkpointPtr(nullptr), checkpointPos(0), rewindable(1) {}

  const uint8_t* ptr;
  const uint8_t* end;
  const uint8_t* checkpointPtr;
  int32_t checkpointPos;
  uint8_t rewindable;

private:
  uint16_t readU16Slow();
  uint32_t readU32Slow();
  const uint8_t* readBytesSlow(void* buffer, int len);
  // The fatal assertions of consume and setPtr, kept out of line so that
  // the fast paths stay small enough to inline.
  [[gnu::cold, gnu::noinline]] void failedConsume(int n) const;
  [[gnu::cold, gnu::noinline]] void failedSetPtr(const uint8_t* p) const;
};

}  // namespace rdr
