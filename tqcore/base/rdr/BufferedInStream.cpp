/*
 * Implements an input stream buffered over the abstract readData device. Unread bytes sit in buf
 * between ptr and end, and offset counts the bytes already dropped from the front of buf, so a
 * position is offset plus ptr's distance into buf. overrun compacts everything from the checkpoint
 * down to the start of buf before it refills, which keeps those bytes available for a rewind.
 * readSome can bypass the buffer for large requests when nothing needs to be kept, and
 * saveUnread/restoreUnread carry the unread bytes through another stream.
 */
#include "tqcore/base/rdr/BufferedInStream.h"

#include <cstring>
#include <utility>

#include "tqcore/base/rdr/OutStream.h"

namespace rdr {

BufferedInStream::BufferedInStream(int size, bool secure) : offset(0), buf(secure) {
  buf.resize(size < 0 ? DefaultSize : size);
  // The window is empty and the checkpoint sits at position 0.
  ptr = end = checkpointPtr = buf.data();
}

BufferedInStream::BufferedInStream(BufferedInStream&& other) noexcept
    : offset(other.offset), buf(std::move(other.buf)) {
  ptr = other.ptr;
  end = other.end;
  checkpointPtr = other.checkpointPtr;
  checkpointPos = other.checkpointPos;
  rewindable = other.rewindable;
  other.ptr = other.end = other.checkpointPtr = nullptr;
  other.offset = 0;
}

// Unsigned arithmetic wraps modulo 2^32, so the sum cannot overflow past 2 GiB.
int BufferedInStream::pos() { return int(offset + uint32_t(ptr - buf.data())); }

bool BufferedInStream::overrun(int nItems) {
  uint8_t* start = buf.data();
  const uint8_t* bufEnd = start + buf.length();
  // Example: checkpoint 10 bytes in and end at 30 moves 20 bytes to the start, adds 10 to offset
  // and pulls ptr and end back by 10.
  if (checkpointPtr && checkpointPtr != start) {
    // Everything before the checkpoint can go.
    int shift = int(checkpointPtr - start);
    memmove(start, checkpointPtr, size_t(end - checkpointPtr));
    offset += uint32_t(shift);
    ptr -= shift;
    end -= shift;
    checkpointPtr = start;
  }
  int want = int(bufEnd - ptr);
  // want is capped at the room behind ptr, so an item larger than the buffer is delivered in
  // pieces across calls.
  if (nItems < want) want = nItems;
  while (end - ptr < want) {
    int n = readData(start + (end - start), int(bufEnd - end));
    // A return of 0 means nothing can be read now, and the caller is told so.
    if (n <= 0) return false;
    end += n;
  }
  return true;
}

int BufferedInStream::readSome(void* dst, int len, bool wait) {
  // Committed means no bytes before ptr must be kept for a rewind.
  bool committed = !rewindable || checkpointPtr == ptr;
  if (ptr != end || len < buf.length() || !committed) return InStream::readSome(dst, len, wait);
  int n = readData(static_cast<uint8_t*>(dst), len);
  if (n <= 0) {
    if (wait) throw BlockException();
    return 0;
  }
  // The window starts afresh behind the bytes read, and so does the
  // checkpoint: they are not in the buffer to go back to.
  uint8_t* start = buf.data();
  // ptr equals end here, so end - start is what was consumed; with 16 consumed and n = 100, offset
  // grows by 116.
  offset += uint32_t(end - start) + uint32_t(n);
  ptr = end = start;
  setCheckpoint();
  return n;
}

void BufferedInStream::saveUnread(OutStream& out) {
  int n = nUnread();
  out.writeU32(uint32_t(n));
  out.writeBytes(ptr, n);
}

void BufferedInStream::restoreUnread(InStream& in) {
  uint32_t n = in.readU32();
  const uint8_t* bufEnd = buf.data() + buf.length();
  // The limit is the free space behind end, not the whole buffer.
  if (n > uint32_t(bufEnd - end)) throw plat::Exception("Too much data for InStream buffer");
  uint8_t* dst = buf.data() + (end - buf.data());
  const uint8_t* src = in.readBytes(dst, int(n));
  // readBytes may return a pointer into in's own buffer without filling dst, so the bytes are
  // copied only then.
  if (src != dst) memcpy(dst, src, n);
  end += n;
}

void BufferedNonBlockableInStream::setNonBlocking(bool flag) {
  nonBlocking = flag;
  setCheckpoint();
  // Non-blocking reads must be able to go back to the checkpoint when they block.
  if (flag) rewindable = true;
}

}  // namespace rdr
