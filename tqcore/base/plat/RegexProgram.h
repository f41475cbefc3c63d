// The instruction words of a compiled plat::Regex, shared by the compiler
// and the matcher. An instruction is its code followed by its operands; a
// word of 0 or below jumps to the index -word; running past the last word
// is a match.
#pragma once

#include <cstdint>

namespace plat {
namespace regexop {

enum : int32_t {
  AnyButLineEnd = 1,  // consume a code point that is not a line terminator
  Any = 2,            // consume any code point
  Char = 3,           // c: consume c
  CharFold = 4,       // c: consume c, ASCII letters folded on both sides
  Class = 5,          // n, lo1, hi1, ...: consume a code point in one of n ranges
  NotClass = 6,       // n, lo1, hi1, ...: consume a code point in none of them
  LineStart = 11,
  LineEnd = 12,
  WordBoundary = 13,
  NotWordBoundary = 14,
  Split = 21,      // x: try x first, then the next instruction
  SplitLazy = 22,  // x: try the next instruction first, then x
  Save = 23,       // s: slot s = position
  SaveUnset = 24,  // s, k: slot s = position, slots s + 1 .. s + k unset
  Unset = 25,      // s, k: slots s .. s + k - 1 unset
};

}  // namespace regexop

// Line feed, carriage return, U+2028 and U+2029.
inline bool isRegexLineTerminator(int32_t c) {
  return c == 10 || c == 13 || c == 0x2028 || c == 0x2029;
}

}  // namespace plat
