// Counts the heap for a benchmark program: every allocation through
// operator new carries its size, so that the live bytes and the most live
// at once are known. Replaces the global operator new and delete: include
// it in one source file of a program only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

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

}  // namespace heapcount

// Every allocation carries its size in a header of 16 bytes, so that the
// release knows what it gives back.
void* operator new(size_t size) {
  void* block = malloc(size + 16);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  heapcount::noteAlloc(size);
  return static_cast<char*>(block) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* block = static_cast<char*>(p) - 16;
  heapcount::liveBytes -= *reinterpret_cast<size_t*>(block);
  free(block);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
