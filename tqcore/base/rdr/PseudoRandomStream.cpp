/*
 * Turns two PCG32 generators into an input stream. Each refill steps generator 0 and then
 * generator 1, and stores their outputs as 8 bytes, least significant byte first. pos adds the
 * bytes used in the buffer to a 32-bit count of the bytes produced before it.
 */
#include "tqcore/base/rdr/PseudoRandomStream.h"

#include <cstddef>

namespace rdr {

uint32_t PseudoRandomStream::Pcg32::step() {
  uint64_t old = state;
  // OR-ing the increment with 1 keeps it odd, and the output is taken from the state before the
  // step.
  state = old * 6364136223846793005ULL + (inc | 1);
  uint32_t xorshifted = uint32_t(((old >> 18) ^ old) >> 27);
  uint32_t rot = uint32_t(old >> 59);
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

// produced starts at -8 so that pos is 0 both before any read (-8 + 8, with ptr at the end) and
// after the first refill (0 + 0).
PseudoRandomStream::PseudoRandomStream(uint64_t seed, bool fixedStreams) : produced(uint32_t(-8)) {
  rewindable = false;
  for (int i = 0; i < 2; i++) {
    gen[i].state = 0;
    gen[i].inc = fixedStreams ? uint64_t(2 * i + 1) : (uint64_t(uintptr_t(&gen[i])) | 1);
    gen[i].step();
    gen[i].state += seed;
    gen[i].step();
  }
  ptr = end = checkpointPtr = buf + sizeof buf;
}

int PseudoRandomStream::pos() { return int(produced + uint32_t(ptr - buf)); }

bool PseudoRandomStream::overrun(int nItems) {
  if (nItems > int(sizeof buf)) throw plat::Exception("InStream overrun: buffer size exceeded");
  if (ptr < end) return true;
  for (int g = 0; g < 2; g++) {
    uint32_t v = gen[g].step();
    for (int i = 0; i < 4; i++) buf[4 * g + i] = uint8_t(v >> (8 * i));
  }
  produced += 8;
  ptr = buf;
  end = buf + sizeof buf;
  return true;
}

}  // namespace rdr
