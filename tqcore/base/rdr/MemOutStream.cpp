#include "tqcore/base/rdr/MemOutStream.h"

#include <sys/mman.h>
#include <unistd.h>
#if defined(__linux__)
#include <malloc.h>
#endif

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "tqcore/base/plat/StrUtil.h"

namespace rdr {

namespace {

// Asks for transparent huge pages for a large block. Touching 100 MiB in
// 4 KiB pages costs tens of thousands of page faults (several hundred ms on
// a virtual machine); in 2 MiB pages, fifty. The advice covers every page
// of the block's own mapping, never only part of it: a mapping split in two
// could no longer be moved by realloc's mremap. Only advice: where the
// system has no such pages nothing changes.
void adviseHugePages(uint8_t* block, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  if (size < (size_t(4) << 20)) return;
  uintptr_t from = uintptr_t(block) & ~(page - 1);
  uintptr_t to = (uintptr_t(block) + malloc_usable_size(block) + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

// The size to allocate when a block grows to hold at least wanted bytes.
// glibc serves a large block from a mapping of its own, with 16 bytes of
// header in front, and the kernel places an anonymous mapping whose length
// is a whole number of huge pages on a huge-page boundary. A large block
// sized so that its mapping has such a length can take huge pages over all
// of it, and keeps them when realloc moves the mapping to grow it; at any
// other length the pages at both ends stay small and every move splits the
// huge ones. Only a size: elsewhere it costs a little unused room.
int64_t grownSize(int64_t wanted) {
#if defined(__linux__) && defined(__GLIBC__)
  const int64_t hugePage = int64_t(2) << 20;
  const int64_t header = 32;  // glibc's 16, kept aligned
  if (wanted < (int64_t(4) << 20)) return wanted;
  int64_t rounded = (wanted + header + hugePage - 1) / hugePage * hugePage - header;
  return rounded <= INT_MAX ? rounded : wanted;
#else
  return wanted;
#endif
}

}  // namespace

MemOutStream::MemOutStream(int initialSize, int maxSize_)
    : start(nullptr), size(0), maxSize(maxSize_ > 0 ? maxSize_ : 0) {
  ptr = end = nullptr;
  resizeBlock(initialSize < 0 ? 256 : initialSize);
  setWindowEnd();
}

MemOutStream::~MemOutStream() { freeBlock(); }

void MemOutStream::resizeBlock(int64_t newSize) {
  int64_t len = length();
  // realloc(p, 0) may free p: every block holds at least one byte.
  void* block = realloc(start, size_t(newSize > 0 ? newSize : 1));
  if (!block) throw std::bad_alloc();
  start = static_cast<uint8_t*>(block);
  ptr = start + len;
  size = int(newSize);
  adviseHugePages(start, size_t(size));
}

void MemOutStream::freeBlock() {
  free(start);
  start = ptr = end = nullptr;
  size = 0;
}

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
  // realloc moves a large block by remapping its pages, not by copying.
  if (newSize > size) resizeBlock(grownSize(newSize));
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

void MemOutStream::reserve(int total) {
  int64_t newSize = total;
  if (maxSize > 0 && newSize > maxSize) newSize = maxSize;
  if (newSize > size) resizeBlock(grownSize(newSize));
  setWindowEnd();
}

uint8_t* MemOutStream::release() {
  size_t len = size_t(length());
  uint8_t* copy = new uint8_t[len > 0 ? len : 1];
  if (len > 0) memcpy(copy, start, len);
  freeBlock();
  return copy;
}

void MemOutStream::releaseInto(plat::MBuf<unsigned char>& buf) {
  int len = length();
  if (len == 0) {
    buf.clear();
    freeBlock();
    return;
  }
  // Trimming a block in place leaves nothing behind, but realloc may move a
  // small one; a secure buffer's bytes must not stay in a freed block, so
  // its block keeps the spare room.
  if (len < size && !buf.isSecure()) resizeBlock(len);
  uint8_t* block = start;
  start = ptr = end = nullptr;
  size = 0;
  // buf frees (and, when secure, wipes) its old block.
  buf.adopt(block, len);
}

void MemOutStream::releaseIntoDString(plat::DString& out) {
  out.clear();
  out.append(reinterpret_cast<const char*>(start), length());
  freeBlock();
}

void MemOutStream::ensureNulTerminated() {
  if (length() > 0 && ptr[-1] == 0) return;
  if (maxSize > 0) maxSize++;
  writeU8(0);
}

}  // namespace rdr
