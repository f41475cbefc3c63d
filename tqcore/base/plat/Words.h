// The word encoding of bytes: every four bytes become three pronounceable
// words from a built-in table of 1,626 words (a shorter last group uses fewer
// words, and seven extra tail words), used to build random pass phrases.
#pragma once

#include "tqcore/base/plat/String.h"

namespace plat {

// Entries of the word table: 0 is empty, 1-1626 the main words, 1627-1633
// the tail words.
const int WordTableSize = 1634;
const int MainWordCount = 1626;
extern const char* const wordTable[WordTableSize];

// The words for length bytes of data: (3 * length + 3) / 4 of them. Each group
// of four bytes (a little-endian value v) gives the entries 1 + v % 1626,
// 1 + (v / 1626) % 1626 and 1 + (v / 1626^2) % 1626; a last group of one or
// two bytes gives its first one or two words, of three bytes a third word
// from the tail words. Four zero bytes give "academy academy academy".
CStrVector bytesToWords(const unsigned char* data, int length);

// The word at index of the same sequence; "" (entry 0) when out of range.
const char* wordAt(const unsigned char* data, int length, int index);

}  // namespace plat
