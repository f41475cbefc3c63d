#include "tqcore/base/rdr/MemOutStream.h"

#include <sys/mman.h>
#include <unistd.h>
#if defined(__linux__)
#include <malloc.h>
#endif

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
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

// The size of a transparent huge page, 0 where the system gives none (not
// Linux, switched off, or its size unknown). Read once.
size_t transparentHugePageSize() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  static const size_t hugePage = [] {
    const char* const dir = "/sys/kernel/mm/transparent_hugepage/";
    char text[128] = "";
    FILE* f = fopen((std::string(dir) + "enabled").c_str(), "re");
    if (!f) return size_t(0);
    bool off = !fgets(text, sizeof text, f) || strstr(text, "[never]");
    fclose(f);
    if (off) return size_t(0);
    unsigned long long bytes = 0;
    f = fopen((std::string(dir) + "hpage_pmd_size").c_str(), "re");
    if (!f) return size_t(0);
    if (fscanf(f, "%llu", &bytes) != 1) bytes = 0;
    fclose(f);
    // A power of two above the base page and small enough to align to
    // (arm64 with 64 KiB base pages has 512 MiB ones: not worth it).
    const unsigned long long page = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    bool usable = bytes > page && bytes <= (32ull << 20) && (bytes & (bytes - 1)) == 0;
    return usable ? size_t(bytes) : size_t(0);
  }();
  return hugePage;
#else
  return 0;
#endif
}

// A block for at least wanted bytes that starts on a huge-page boundary and
// spans whole huge pages, advised as a whole, so that every page of it can
// be a huge one wherever the allocator and the kernel place it. Its first
// page is untouched when advised: glibc's header lies in front of the
// boundary. From posix_memalign, so that free and realloc take it; growing
// it later costs one copy (the advice splits the allocator's mapping, which
// mremap then cannot move), but a body of known size does not grow. Null
// where huge pages are off, the block is small or the memory is short; the
// caller then grows the block as usual. *blockSize is the block's size.
uint8_t* newHugePageBlock(int64_t wanted, int64_t* blockSize) {
  const int64_t hugePage = int64_t(transparentHugePageSize());
  if (hugePage == 0 || wanted < 2 * hugePage) return nullptr;
  int64_t rounded = (wanted + hugePage - 1) / hugePage * hugePage;
  if (rounded > INT_MAX) return nullptr;
  void* block = nullptr;
  if (posix_memalign(&block, size_t(hugePage), size_t(rounded)) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
  // Only advice: a kernel that refuses it gives small pages.
  madvise(block, size_t(rounded), MADV_HUGEPAGE);
#endif
  *blockSize = rounded;
  return static_cast<uint8_t*>(block);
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
  if (newSize <= size) {
    setWindowEnd();
    return;
  }
  // A block of known size is filled once, from its start: huge pages over
  // all of it make that first touch cheap, so it is made aligned for them
  // rather than left to where realloc's mapping lands.
  int64_t blockSize = 0;
  if (uint8_t* block = newHugePageBlock(newSize, &blockSize)) {
    int len = length();
    if (len > 0) memcpy(block, start, size_t(len));
    free(start);
    start = block;
    ptr = start + len;
    size = int(blockSize);
  } else {
    resizeBlock(grownSize(newSize));
  }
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
