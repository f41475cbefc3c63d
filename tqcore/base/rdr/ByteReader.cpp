/*
 * Gathers a field of len bytes from an InStream over repeated attempts. After each piece is
 * consumed the stream's checkpoint moves past it, so a later blocked read that rewinds does not
 * give back bytes already in buf; got counts them across calls. When nothing has been gathered and
 * the whole field is already buffered, read and readItems return a pointer straight into the
 * stream. Otherwise the bytes go into the caller's buffer or an owned one that grows by doubling.
 * readString reads and keeps a U32 length first, then gathers that many bytes the same way.
 */
#include "tqcore/base/rdr/ByteReader.h"

#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rdr/InStream.h"

namespace rdr {

namespace {
// The first size of an owned buffer that grows as bytes arrive.
const int MinBuffer = 4096;
}  // namespace

ByteReader::ByteReader()
    : in(nullptr), buf(nullptr), ownsBuf(false), cap(0), len(0), got(0), copyAlways(false),
      haveStrLen(false), strLen(0) {}

ByteReader::~ByteReader() { reset(); }

void ByteReader::init(InStream* stream, int len_, uint8_t* buffer, bool copyAlways_) {
  // A resumed attempt keeps its buffer and count and only checks the length.
  if (in) {
    if (len_ != len) throw plat::Exception("ByteReader::init: bad len");
    return;
  }
  PLAT_ASSERT(stream);
  in = stream;
  // A negative length counts as 0.
  len = len_ < 0 ? 0 : len_;
  copyAlways = copyAlways_;
  if (buffer) {
    buf = buffer;
    ownsBuf = false;
  }
  // The checkpoint marks the start of the field.
  in->setCheckpoint();
}

void ByteReader::reset() {
  if (ownsBuf) delete[] buf;
  buf = nullptr;
  ownsBuf = false;
  cap = 0;
  in = nullptr;
  len = got = 0;
  haveStrLen = false;
  strLen = 0;
}

void ByteReader::ensureRoom(int need, int want) {
  // A caller's buffer is used as given; an owned one is kept while need fits within cap.
  if (buf && (!ownsBuf || need <= cap)) return;
  // The length may come from a peer: grow by doubling as the bytes arrive
  // instead of trusting it for one allocation up front.
  int64_t size = int64_t(cap) * 2;
  if (size < MinBuffer) size = MinBuffer;
  if (size < need) size = need;
  if (size > want) size = want;
  if (size < 1) size = 1;
  uint8_t* block = new uint8_t[size_t(size)];
  if (got > 0) memcpy(block, buf, size_t(got));
  if (ownsBuf) delete[] buf;
  buf = block;
  ownsBuf = true;
  cap = int(size);
}

bool ByteReader::gather(bool wait, int want) {
  while (got < want) {
    // Nothing buffered and nothing to be had now: the gathered bytes and got stay for the next
    // attempt.
    if (in->nUnread() == 0 && !in->check(wait, 1)) return false;
    int n = in->nUnread();
    if (n > want - got) n = want - got;
    ensureRoom(got + n, want);
    memcpy(buf + got, in->consume(n), size_t(n));
    got += n;
    // Moving the checkpoint after each piece keeps a later rewind from reaching back into it.
    in->setCheckpoint();
  }
  return true;
}

const uint8_t* ByteReader::read(bool wait, int* lenOut) {
  PLAT_ASSERT(in);
  if (lenOut) *lenOut = len;
  if (got == 0 && !copyAlways) {
    // A non-blocking check may fill the stream's buffer enough for the direct path.
    if (in->nUnread() < len) in->check(false, len);
    if (in->nUnread() >= len) {
      const uint8_t* p = in->consume(len);
      in->setCheckpoint();
      return p;
    }
  }
  if (!gather(wait, len)) return nullptr;
  return buf;
}

const uint8_t* ByteReader::readItems(bool wait, int* nItems) {
  PLAT_ASSERT(in);
  // A pointer into the stream is returned only for a field not yet partly gathered and wholly
  // buffered.
  if (got == 0 && !copyAlways && len > 0 && in->nUnread() >= len) {
    const uint8_t* p = in->getItems(len, nItems, false);
    in->setCheckpoint();
    return p;
  }
  *nItems = 1;
  return read(wait);
}

bool ByteReader::skip(bool wait) {
  PLAT_ASSERT(in);
  while (got < len) {
    if (in->nUnread() == 0 && !in->check(wait, 1)) return false;
    int n = in->nUnread();
    if (n > len - got) n = len - got;
    in->consume(n);
    got += n;
    in->setCheckpoint();
  }
  return true;
}

bool ByteReader::readString(plat::String& out, uint32_t maxLen, bool wait) {
  PLAT_ASSERT(in);
  // The length is read once and kept, so a resumed attempt starts with the bytes.
  if (!haveStrLen) {
    try {
      strLen = in->readU32();
    } catch (BlockException&) {
      // Without waiting, a length not yet complete returns false and is read again on the next
      // attempt.
      if (wait) throw;
      return false;
    }
    // Capping at 0x7fffffff keeps int(strLen) non-negative.
    if (strLen > maxLen || strLen > 0x7fffffffu) throw StringTooLongException();
    // A buffer bound for a shorter field is never written past: the string
    // gets one of its own.
    if (buf && !ownsBuf && strLen > uint32_t(len)) buf = nullptr;
    in->setCheckpoint();
    haveStrLen = true;
  }
  if (!gather(wait, int(strLen))) return false;
  // An empty string gathers nothing, so buf may be null here.
  if (strLen == 0)
    out.assign("");
  else
    out.assign(reinterpret_cast<const char*>(buf), int(strLen));
  return true;
}

}  // namespace rdr
