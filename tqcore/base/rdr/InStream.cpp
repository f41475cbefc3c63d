/*
 * Implements the non-inline part of the base input stream: checkpoints and rewinds, refills
 * through check and a subclass's overrun, slow reads that cross a refill, and length-prefixed
 * strings and lines. check is where a failed overrun becomes a rewind to the checkpoint followed
 * by false or BlockException. A stream that is not rewindable moves its checkpoint at every check
 * instead. Strings are gathered in a plat::DString, keep only the bytes before the first zero, and
 * may be repaired to valid UTF-8.
 */
#include "tqcore/base/rdr/InStream.h"

#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"

namespace rdr {

namespace {
// DefaultMaxLine applies when readLine is given 0. MaxReserve caps what a peer-supplied string
// length reserves up front.
const int DefaultMaxLine = 262144;
const uint32_t MaxReserve = 1 << 20;
}

int InStream::setCheckpoint() {
  checkpointPos = pos();
  checkpointPtr = ptr;
  return checkpointPos;
}

void InStream::rewind() {
  if (!rewindable) throw plat::Exception("Attempt to rewind a non-rewindable stream");
  ptr = checkpointPtr;
}

void InStream::setPos(int position) {
  // Positions count modulo 2^32: the distance decides, not the values.
  int32_t distance = int32_t(uint32_t(position) - uint32_t(checkpointPos));
  if (distance < 0) throw plat::Exception("Can't reposition before checkpoint");
  rewind();
  skip(distance);
}

bool InStream::atEndOfMsg() { return false; }

bool InStream::check(bool wait, int nItems) {
  // A stream that cannot rewind keeps its checkpoint at the current position on every refill.
  if (!rewindable) setCheckpoint();
  bool gotData;
  try {
    gotData = overrun(nItems);
  } catch (BlockException&) {
    gotData = false;
  }
  if (gotData) {
    if (ptr == end) throw plat::Exception("InStream overrun: buffer size exceeded");
    return true;
  }
  if (rewindable) rewind();
  if (wait) throw BlockException();
  return false;
}

uint16_t InStream::readU16Slow() {
  check(true, 2);
  // The refill may have brought both bytes into one window; otherwise they are read one at a time
  // across windows.
  if (end - ptr >= 2) return readU16();
  uint16_t hi = readU8();
  return uint16_t(hi << 8 | readU8());
}

uint32_t InStream::readU32Slow() {
  check(true, 4);
  if (end - ptr >= 4) return readU32();
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = v << 8 | readU8();
  return v;
}

const uint8_t* InStream::readBytesSlow(void* buffer, int len) {
  if (len < 0) throw plat::Exception("InStream: negative length");
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int done = 0;
  while (done < len) {
    // check(true, 1) throws rather than return false, so every pass makes progress.
    if (ptr >= end) check(true, 1);
    int n = int(end - ptr);
    if (n > len - done) n = len - done;
    memcpy(out + done, ptr, size_t(n));
    ptr += n;
    done += n;
  }
  return out;
}

void InStream::failedConsume(int n) const { PLAT_ASSERT(nUnread() >= n); }

void InStream::failedSetPtr(const uint8_t* p) const { PLAT_ASSERT(p >= ptr && p <= end); }

int InStream::readSome(void* dst, int len, bool wait) {
  if (len <= 0) return 0;
  if (ptr >= end && !check(wait, 1)) return 0;
  int n = int(end - ptr);
  if (n > len) n = len;
  memcpy(dst, ptr, size_t(n));
  ptr += n;
  return n;
}

void InStream::skip(int n) {
  while (n > 0) {
    if (ptr >= end) check(true, 1);
    int k = int(end - ptr);
    if (k > n) k = n;
    ptr += k;
    n -= k;
  }
}

const uint8_t* InStream::getItems(int itemSize, int* nItems, bool wait, void* itemBuf) {
  PLAT_ASSERT(*nItems > 0);
  if (end - ptr < itemSize) {
    if (!check(wait, itemSize)) return nullptr;
    if (end - ptr < itemSize) {
      // The item straddles a refill: gather it piecewise.
      if (!itemBuf) throw plat::Exception("InStream overrun: buffer size exceeded");
      try {
        const uint8_t* item = readBytes(itemBuf, itemSize);
        *nItems = 1;
        return item;
      } catch (BlockException&) {
        // The rest of the item is not there yet; the stream is back at its
        // checkpoint, as after any read that finds no data.
        if (wait) throw;
        return nullptr;
      }
    }
  }
  // Only whole items are returned. For example, 10 bytes with itemSize 4 give 2.
  int n = int(end - ptr) / itemSize;
  if (n < *nItems) *nItems = n;
  return consume(*nItems * itemSize);
}

bool InStream::readStringBytes(uint32_t len, plat::DString& out, bool repairUtf8) {
  out.clear();
  // The length may come from a peer: reserve up front only what is sane and
  // let the builder grow as the bytes actually arrive.
  out.reserve(len < MaxReserve ? int(len) + 1 : int(MaxReserve));
  uint32_t done = 0;
  while (done < len) {
    if (ptr >= end) check(true, 1);
    uint32_t n = uint32_t(end - ptr);
    if (n > len - done) n = len - done;
    // Bytes after an embedded 0 cannot be part of a C string.
    if (out.length() == int(done)) out.append(reinterpret_cast<const char*>(ptr), int(n));
    ptr += n;
    done += n;
  }
  if (repairUtf8) return !out.makeValidUtf8();
  return true;
}

bool InStream::readString(plat::String& out, uint32_t maxLen, bool repairUtf8) {
  uint32_t len = readU32();
  // The length is checked before any body byte is read, so an oversized claim consumes only its
  // four-byte prefix.
  if (len > maxLen) throw StringTooLongException();
  return readStringOfLength(out, len, repairUtf8);
}

bool InStream::readStringOfLength(plat::String& out, uint32_t len, bool repairUtf8) {
  plat::DString text;
  bool valid = readStringBytes(len, text, repairUtf8);
  out.reset(text.release());
  return valid;
}

bool InStream::readShortString(plat::String& out, bool repairUtf8) {
  return readStringOfLength(out, readU8(), repairUtf8);
}

bool InStream::readLine(plat::DString& out, int maxLen, bool* sawNul, bool repairUtf8) {
  if (maxLen == 0) maxLen = DefaultMaxLine;
  out.clear();
  int stored = 0;
  for (;;) {
    uint8_t c;
    try {
      c = readU8();
    } catch (EndOfStream&) {
      // The end of data closes a line that already has content; with nothing read yet, the end
      // passes on to the caller.
      if (stored == 0) throw;
      break;
    } catch (EndOfMsg&) {
      if (stored == 0) throw;
      break;
    }
    if (c == '\n') break;
    // A CR is dropped wherever it appears in the line, not only before LF.
    if (c == '\r') continue;
    // stored counts every byte, zeros included, so the limit applies to the raw length of the
    // line.
    if (stored >= maxLen) {
      out.clear();
      throw StringTooLongException();
    }
    if (c == 0 && sawNul) *sawNul = true;
    char ch = char(c);
    // As in readStringBytes, appending stops at the first zero byte.
    if (c != 0 && out.length() == stored) out.append(&ch, 1);
    stored++;
  }
  if (repairUtf8) return !out.makeValidUtf8();
  return true;
}

uint32_t InStream::readUniformU32(uint32_t bound) {
  // A bound of 0 means the full 32-bit range.
  if (bound == 0) return readU32();
  // threshold is 2^32 mod bound, and values below it are drawn again so that v % bound is uniform.
  // For example, bound 3 gives threshold 1, which rejects only 0. After nine draws the last value
  // is used.
  uint32_t threshold = uint32_t(0u - bound) % bound;
  uint32_t v = 0;
  for (int i = 0; i < 9; i++) {
    v = readU32();
    if (v >= threshold) break;
  }
  return v % bound;
}

}  // namespace rdr
