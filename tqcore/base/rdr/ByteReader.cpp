#include "tqcore/base/rdr/ByteReader.h"

#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rdr/InStream.h"

namespace rdr {

ByteReader::ByteReader()
    : in(nullptr), buf(nullptr), ownsBuf(false), len(0), got(0), copyAlways(false),
      haveStrLen(false), strLen(0) {}

ByteReader::~ByteReader() { reset(); }

void ByteReader::init(InStream* stream, int len_, uint8_t* buffer, bool copyAlways_) {
  if (in) {
    if (len_ != len) throw plat::Exception("ByteReader::init: bad len");
    return;
  }
  PLAT_ASSERT(stream);
  in = stream;
  len = len_ < 0 ? 0 : len_;
  copyAlways = copyAlways_;
  if (buffer) {
    buf = buffer;
    ownsBuf = false;
  }
  in->setCheckpoint();
}

void ByteReader::reset() {
  if (ownsBuf) delete[] buf;
  buf = nullptr;
  ownsBuf = false;
  in = nullptr;
  len = got = 0;
  haveStrLen = false;
  strLen = 0;
}

void ByteReader::ensureBuffer(int size) {
  if (buf) return;
  buf = new uint8_t[size_t(size > 0 ? size : 1)];
  ownsBuf = true;
}

bool ByteReader::gather(bool wait, int want) {
  while (got < want) {
    if (in->nUnread() == 0 && !in->check(wait, 1)) return false;
    ensureBuffer(want);
    int n = in->nUnread();
    if (n > want - got) n = want - got;
    memcpy(buf + got, in->consume(n), size_t(n));
    got += n;
    in->setCheckpoint();
  }
  return true;
}

const uint8_t* ByteReader::read(bool wait, int* lenOut) {
  PLAT_ASSERT(in);
  if (lenOut) *lenOut = len;
  if (got == 0 && !copyAlways) {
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
  if (!haveStrLen) {
    try {
      strLen = in->readU32();
    } catch (BlockException&) {
      if (wait) throw;
      return false;
    }
    if (strLen > maxLen || strLen > 0x7fffffffu) throw StringTooLongException();
    // A buffer bound for a shorter field is never written past: the string
    // gets one of its own.
    if (buf && strLen > uint32_t(len)) {
      if (ownsBuf) delete[] buf;
      buf = nullptr;
      ownsBuf = false;
    }
    in->setCheckpoint();
    haveStrLen = true;
  }
  if (!gather(wait, int(strLen))) return false;
  if (strLen == 0)
    out.assign("");
  else
    out.assign(reinterpret_cast<const char*>(buf), int(strLen));
  return true;
}

}  // namespace rdr
