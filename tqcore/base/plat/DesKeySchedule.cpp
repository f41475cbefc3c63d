/*
 * Runs a 16-round block cipher on 8-byte blocks, built from the permutation and substitution
 * tables below. The key constructor turns an 8-byte key into 16 round keys of 48 bits, each stored
 * in keys_ as two 24-bit words. For deciphering it stores them in reverse order, so process runs
 * the same rounds in both directions. process permutes the block, applies feistel once per round
 * with that round's key words, and permutes back. The S-boxes and the round permutation are merged
 * once into a function-local static table that every instance shares.
 */
#include "tqcore/base/plat/DesKeySchedule.h"

#include <cstring>

namespace plat {

namespace {

// The tables of the published cipher; bit 1 is the most significant.
const uint8_t initialPerm[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
const uint8_t finalPerm[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
const uint8_t roundPerm[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                               2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
const uint8_t keyPerm1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t keyPerm2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
const uint8_t keyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
const uint8_t sBoxes[8][64] = {
    {14, 4,  13, 1,  2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0,  7,
     0,  15, 7,  4,  14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3,  8,
     4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5,  0,
     15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0,  1,  10, 6,  9,  11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,  9,  3,  2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3,  4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15,
     13, 8,  11, 5,  6,  15, 0,  3,  4,  7,  2,  12, 1,  10, 14, 9,
     10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14, 5,  2,  8,  4,
     3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9,  8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3,  0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7,  12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,
     13, 0,  11, 7,  4,  9,  1,  10, 14, 3,  5,  12, 2,  15, 8,  6,
     1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,  0,  5,  9,  2,
     6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Output bit i (1-based, of outBits) is input bit table[i - 1] of an
// inBits-wide value.
uint64_t permute(uint64_t in, const uint8_t* table, int outBits, int inBits) {
  uint64_t out = 0;
  // Bits are taken most significant first: entry 1 with inBits 64 shifts by 63 and reads the top
  // bit, while entry 64 reads bit 0.
  for (int i = 0; i < outBits; i++) out = out << 1 | ((in >> (inBits - table[i])) & 1);
  return out;
}

// The S-boxes merged with the round permutation: one table of 64 words per
// box, so a round is eight look-ups.
struct SpTables {
  // sp[box][v] is the output of S-box box for the 6-bit input v, already placed in its nibble and
  // passed through the round permutation.
  uint32_t sp[8][64];
  SpTables() {
    for (int box = 0; box < 8; box++) {
      for (int v = 0; v < 64; v++) {
        // The outer bits 5 and 0 choose the row and the middle four bits the column: v = 33
        // (binary 100001) gives row 3, column 0.
        int row = (v >> 4 & 2) | (v & 1);
        int col = v >> 1 & 15;
        // Box 0 fills the top nibble and box 7 the bottom one.
        uint32_t s = uint32_t(sBoxes[box][row * 16 + col]) << (28 - 4 * box);
        // A permutation only moves bits, so permuting each box's nibble alone and OR-ing the eight
        // results equals permuting the combined word; that is what lets feistel OR the table
        // entries.
        sp[box][v] = uint32_t(permute(s, roundPerm, 32, 32));
      }
    }
  }
};
const SpTables& spTables() {
  // Built on the first call; C++ runs this initialisation once even with concurrent callers.
  static const SpTables tables;
  return tables;
}

uint32_t feistel(uint32_t r, uint32_t keyHigh, uint32_t keyLow, const SpTables& t) {
  // The expansion: chunk i is bits 4i to 4i+5 of r rotated right by one.
  uint32_t rr = r >> 1 | r << 31;
  // The two 24-bit halves rebuild the 48-bit round key; the constructor masks each half to 24
  // bits, so they do not overlap.
  uint64_t key = uint64_t(keyHigh) << 24 | keyLow;
  uint32_t out = 0;
  for (int i = 0; i < 8; i++) {
    // For i below 7 the chunk's six bits lie inside rr starting at bit 26-4i. Chunk 7 wraps round,
    // so it takes rr's low four bits followed by its top two.
    uint32_t chunk = i < 7 ? rr >> (26 - 4 * i) : (rr << 2 | rr >> 30);
    // Key chunk i is bits 47-6i down to 42-6i of the round key; only the low six bits survive the
    // mask.
    chunk = (chunk ^ uint32_t(key >> (42 - 6 * i))) & 63;
    out |= t.sp[i][chunk];
  }
  return out;
}

uint8_t mirrored(uint8_t b) {
  uint8_t r = 0;
  // Reverses the bit order of a byte: 0x01 becomes 0x80.
  for (int i = 0; i < 8; i++) r = uint8_t(r << 1 | (b >> i & 1));
  return r;
}

}  // namespace

DesKeySchedule::DesKeySchedule() { memset(keys_, 0, sizeof keys_); }

DesKeySchedule::DesKeySchedule(const unsigned char key[8], bool encipher) {
  uint64_t k = 0;
  // Each key byte is mirrored before being placed big-endian, so the key permutation sees a byte's
  // least significant bit as that byte's bit 1.
  for (int i = 0; i < 8; i++) k = k << 8 | mirrored(key[i]);
  uint64_t cd = permute(k, keyPerm1, 56, 64);
  // The 56 permuted bits split into two 28-bit halves.
  uint32_t c = uint32_t(cd >> 28) & 0xFFFFFFF;
  uint32_t d = uint32_t(cd) & 0xFFFFFFF;
  for (int round = 0; round < 16; round++) {
    // The per-round rotation counts add up to 28, so both halves are back where they started after
    // round 16.
    for (int s = 0; s < keyShifts[round]; s++) {
      // Rotates left by one within 28 bits; the mask drops the bit shifted past bit 27.
      c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
      d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
    }
    uint64_t sub = permute(uint64_t(c) << 28 | d, keyPerm2, 48, 56);
    // Deciphering stores round r's key in slot 15 - r, so process, which always reads the slots in
    // order, undoes an enciphering.
    int slot = encipher ? round : 15 - round;
    // The 48-bit subkey is split into the two 24-bit words that feistel rebuilds.
    keys_[2 * slot] = uint32_t(sub >> 24) & 0xFFFFFF;
    keys_[2 * slot + 1] = uint32_t(sub) & 0xFFFFFF;
  }
}

void DesKeySchedule::process(const unsigned char in[8], unsigned char out[8]) const {
  const SpTables& t = spTables();
  uint64_t block = 0;
  // The block is read big-endian, without the mirroring applied to the key.
  for (int i = 0; i < 8; i++) block = block << 8 | in[i];
  block = permute(block, initialPerm, 64, 64);
  uint32_t l = uint32_t(block >> 32), r = uint32_t(block);
  for (int round = 0; round < 16; round++) {
    // In each round the new right half is the old left XOR feistel of the old right, and the old
    // right becomes the left.
    uint32_t next = l ^ feistel(r, keys_[2 * round], keys_[2 * round + 1], t);
    l = r;
    r = next;
  }
  // The halves go back swapped, right before left, which cancels the exchange done by the last
  // round.
  block = permute(uint64_t(r) << 32 | l, finalPerm, 64, 64);
  // Every input byte was read into block before the first output byte is written, which is why in
  // and out may be the same bytes.
  for (int i = 7; i >= 0; i--) {
    out[i] = uint8_t(block);
    block >>= 8;
  }
}

}  // namespace plat
