// Counts the heap for a benchmark program: the live bytes and the most
// live at once. It replaces the C library's allocator functions (malloc,
// calloc, realloc, free and the aligned ones), as glibc lets a program do,
// with ones that call glibc's own and count the usable size of each block,
// so that every allocation is seen: operator new's (which calls malloc),
// the C library's own (strdup, stdio buffers) and those of C code. Include
// it in one source file of a program only.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
// glibc's allocator under its own names.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace heapcount {

// Live heap bytes, and the most seen since the last resetPeak.
inline std::atomic<size_t> liveBytes{0}, peakBytes{0};

inline void noteAlloc(size_t size) {
  size_t now = liveBytes.fetch_add(size) + size;
  size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

inline void resetPeak() { peakBytes = liveBytes.load(); }

// Counts block (null: nothing) and answers it.
inline void* counted(void* block) {
  if (block) noteAlloc(malloc_usable_size(block));
  return block;
}

inline size_t pageSize() { return size_t(sysconf(_SC_PAGESIZE)); }

inline void* aligned(size_t alignment, size_t size) {
  return counted(__libc_memalign(alignment, size));
}

}  // namespace heapcount

extern "C" {

void* malloc(size_t size) noexcept { return heapcount::counted(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) noexcept {
  return heapcount::counted(__libc_calloc(count, size));
}

void free(void* block) noexcept {
  if (!block) return;
  heapcount::liveBytes -= malloc_usable_size(block);
  __libc_free(block);
}

void* realloc(void* block, size_t size) noexcept {
  if (!block) return malloc(size);
  size_t before = malloc_usable_size(block);
  void* moved = __libc_realloc(block, size);
  // A failed realloc keeps the block; realloc(block, 0) frees it.
  if (!moved && size != 0) return nullptr;
  heapcount::liveBytes -= before;
  return heapcount::counted(moved);
}

void* reallocarray(void* block, size_t count, size_t size) noexcept {
  size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, total);
}

void* memalign(size_t alignment, size_t size) noexcept { return heapcount::aligned(alignment, size); }

void* aligned_alloc(size_t alignment, size_t size) noexcept { return heapcount::aligned(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = heapcount::aligned(alignment, size);
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}

void* valloc(size_t size) noexcept { return heapcount::aligned(heapcount::pageSize(), size); }

void* pvalloc(size_t size) noexcept {
  const size_t page = heapcount::pageSize();
  return heapcount::aligned(page, (size + page - 1) & ~(page - 1));
}

}  // extern "C"
