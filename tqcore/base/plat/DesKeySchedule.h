// plat::DesKeySchedule: the DES block cipher (FIPS 46-3) for the password
// obfuscation, with one departure from the published cipher: the bits of
// each key byte are read from the least significant end, so the bit DES
// ignores in each byte is the one of value 128. Data blocks are read and
// written big-endian as published.
#pragma once

#include <cstdint>

namespace plat {

class DesKeySchedule {
public:
  // All round keys zero.
  DesKeySchedule();
  // The 16 round keys of an 8-byte key, in reverse order for deciphering.
  DesKeySchedule(const unsigned char key[8], bool encipher);

  // Transforms one 8-byte block; in and out may be the same bytes.
  void process(const unsigned char in[8], unsigned char out[8]) const;

private:
  // Two words per round: the high and low 24 bits of its 48-bit key.
  uint32_t keys_[32];
};

}  // namespace plat
