#include "tqcore/base/rdr/MemOutStream.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tqcore/base/plat/StrUtil.h"

namespace rdr {

MemOutStream::MemOutStream(int initialSize, int maxSize_)
    : size(initialSize < 0 ? 256 : initialSize), maxSize(maxSize_ > 0 ? maxSize_ : 0) {
  start = new uint8_t[size_t(size)];
  ptr = start;
  setWindowEnd();
}

MemOutStream::~MemOutStream() { delete[] start; }

void MemOutStream::setWindowEnd() {
  int limit = size;
  if (maxSize > 0 && maxSize < limit) limit = maxSize;
  if (limit < length()) limit = length();
  end = start + limit;
}

void MemOutStream::writeBytes(const void* data, int len) {
  if (len <= 0) return;
  // A buffer that cannot grow far enough (past 2 GiB) is full, not overrun.
  if (end - ptr < len && overrun(len, 1) < 1) throw OutStreamFull();
  memcpy(ptr, data, size_t(len));
  ptr += len;
}

int MemOutStream::spaceAvailable() {
  if (maxSize == 0) return INT_MAX;
  int left = maxSize - length();
  return left > 0 ? left : 0;
}

int MemOutStream::overrun(int itemSize, int nItems) {
  int64_t len = length();
  if (maxSize > 0 && len + itemSize > maxSize) throw OutStreamFull();
  int64_t newSize = len + int64_t(itemSize) * nItems;
  if (newSize < 2 * int64_t(size)) newSize = 2 * int64_t(size);
  if (maxSize > 0 && newSize > maxSize) newSize = maxSize;
  if (newSize > INT_MAX) newSize = INT_MAX;
  if (newSize > size) {
    uint8_t* block = new uint8_t[size_t(newSize)];
    if (len > 0) memcpy(block, start, size_t(len));
    delete[] start;
    start = block;
    ptr = start + len;
    size = int(newSize);
  }
  setWindowEnd();
  // Only the items that fit now: a bounded buffer may have been cut short.
  // At the 2 GiB ceiling not even one may fit: the stream is full, and the
  // integer writers, which take room for one item as given, must not write.
  int fit = int((end - ptr) / itemSize);
  if (fit < 1) throw OutStreamFull();
  return fit < nItems ? fit : nItems;
}

void MemOutStream::setMaxSize(int max) {
  maxSize = max > 0 ? max : 0;
  setWindowEnd();
}

uint8_t* MemOutStream::release() {
  uint8_t* p = start;
  start = ptr = end = nullptr;
  size = 0;
  return p;
}

void MemOutStream::releaseInto(plat::MBuf<unsigned char>& buf) {
  int len = length();
  // A block at least half full moves over as it is (a downloaded body is
  // never copied); a mostly empty one is copied so that buf does not keep
  // the spare room.
  if (len > 0 && len >= size / 2) {
    buf.adopt(release(), len);
    return;
  }
  plat::MBuf<unsigned char> taken(buf.isSecure());
  taken.assign(start, len);
  // Replacing buf's block through the move frees (and, when secure, wipes) the old one.
  buf = std::move(taken);
  if (buf.isSecure() && len > 0) plat::secureZero(start, size_t(len));
  delete[] release();
}

void MemOutStream::releaseIntoDString(plat::DString& out) {
  out.clear();
  out.append(reinterpret_cast<const char*>(start), length());
  delete[] release();
}

void MemOutStream::ensureNulTerminated() {
  if (length() > 0 && ptr[-1] == 0) return;
  if (maxSize > 0) maxSize++;
  writeU8(0);
}

}  // namespace rdr
