// io::findFirstOf: where the first of a few bytes lies in a text, sixteen
// bytes looked at a time. The text rules' scans (RedactText.cpp,
// RedactUrl.cpp) read every byte of an address, a run or a query, and most
// of those bytes are plain: this is memchr for a set of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace io {

// A set of bytes to look for: Values, and with Controls also every byte
// below 0x20 and 0x7f.
template <bool Controls, char... Values>
struct ByteSet {
  // Whether c is in the set.
  static constexpr bool holds(char c) {
    auto u = static_cast<unsigned char>(c);
    return ((c == Values) || ...) || (Controls && (u < 0x20 || u == 0x7f));
  }
};

namespace detail {

typedef uint8_t Block __attribute__((vector_size(16)));

// Lane k of a block is byte k of its two 64-bit halves read as integers.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "lanes are read from little-endian halves");

// The lanes of block that hold a byte of the set, each 0xff, the rest 0.
template <bool Controls, char... Values>
Block lanesOf(ByteSet<Controls, Values...>, Block block) {
  Block hit = ((Block)(block == uint8_t(Values)) | ... | Block{});
  if (Controls) hit |= (Block)(block < uint8_t(0x20)) | (Block)(block == uint8_t(0x7f));
  return hit;
}

// The first lane of hit that is set at or after lane skip, or 16.
inline size_t firstLane(Block hit, size_t skip = 0) {
  uint64_t halves[2];
  memcpy(halves, &hit, 16);
  if (skip >= 8) {
    halves[0] = 0;
    halves[1] &= ~uint64_t(0) << (8 * (skip - 8));
  } else {
    halves[0] &= ~uint64_t(0) << (8 * skip);
  }
  if (halves[0]) return size_t(__builtin_ctzll(halves[0]) / 8);
  if (halves[1]) return 8 + size_t(__builtin_ctzll(halves[1]) / 8);
  return 16;
}

}  // namespace detail

// Where the first byte of Set lies in text[from, end), or end. The bytes
// text[0, end) may all be read.
//   findFirstOf<ByteSet<false, '@', '?'>>("a/b?c@d", 0, 7) gives 3
template <typename Set>
size_t findFirstOf(const char* text, size_t from, size_t end) {
  size_t i = from;
  for (; i + 16 <= end; i += 16) {
    detail::Block block;
    memcpy(&block, text + i, 16);
    size_t lane = detail::firstLane(detail::lanesOf(Set(), block));
    if (lane < 16) return i + lane;
  }
  if (i >= end) return end;
  if (end < 16) {
    while (i < end && !Set::holds(text[i])) i++;
    return i;
  }
  // The last bytes, fewer than sixteen: the block that ends with them,
  // the lanes before i left out.
  detail::Block block;
  memcpy(&block, text + end - 16, 16);
  size_t lane = detail::firstLane(detail::lanesOf(Set(), block), i - (end - 16));
  return lane < 16 ? end - 16 + lane : end;
}

}  // namespace io
