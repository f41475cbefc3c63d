// The word encoding of bytes over the generated table in WordTable.cpp.
#include "tqcore/base/plat/Words.h"

#include <cstdint>

namespace plat {

namespace {

const uint32_t Base = MainWordCount;
const uint32_t BaseSquared = Base * Base;  // 2643876

// Words a group of n bytes (1 to 4) gives.
int wordsInGroup(int n) { return n == 4 ? 3 : n; }

// The table index of word k (0 to 2) of a group of n bytes.
int groupWord(const unsigned char* group, int n, int k) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = (v << 8) | group[i];
  switch (k) {
    case 0:
      return int(1 + v % Base);
    case 1:
      return int(1 + (v / Base) % Base);
    default:
      if (n == 4) return int(1 + (v / BaseSquared) % Base);
      return int(MainWordCount + 1 + v / BaseSquared);
  }
}

}  // namespace

CStrVector bytesToWords(const unsigned char* data, int length) {
  CStrVector words;
  for (int off = 0; data && off < length; off += 4) {
    int n = length - off < 4 ? length - off : 4;
    for (int k = 0; k < wordsInGroup(n); k++) words.add(wordTable[groupWord(data + off, n, k)]);
  }
  return words;
}

const char* wordAt(const unsigned char* data, int length, int index) {
  if (!data || index < 0 || length <= 0) return wordTable[0];
  // 64 bits: the group offset of a large index does not fit in an int.
  int64_t off = int64_t(index) / 3 * 4;
  int k = index % 3;
  if (off >= length) return wordTable[0];
  int n = length - off < 4 ? int(length - off) : 4;
  if (k >= wordsInGroup(n)) return wordTable[0];
  return wordTable[groupWord(data + off, n, k)];
}

}  // namespace plat
