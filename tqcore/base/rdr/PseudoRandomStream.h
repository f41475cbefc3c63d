// rdr::PseudoRandomStream: deterministic pseudo-random bytes from two PCG32
// generators, read like any input stream (readUniformU32 and friends). With
// fixed streams one seed always yields the same bytes, in every process.
#pragma once

#include <cstdint>

#include "tqcore/base/rdr/InStream.h"

namespace rdr {

class PseudoRandomStream : public InStream {
public:
  // fixedStreams: increments 1 and 3; otherwise increments that differ for
  // every object. Each generator: state 0, one step, state += seed, one step.
  PseudoRandomStream(uint64_t seed, bool fixedStreams);

  // Bytes produced and consumed so far.
  int pos() override;

protected:
  // Produces 8 more bytes once the buffer is used up; a request for more
  // than 8 bytes at once throws "InStream overrun: buffer size exceeded".
  bool overrun(int nItems) override;

private:
  struct Pcg32 {
    uint64_t state;
    uint64_t inc;
    uint32_t step();
  };

  Pcg32 gen[2];
  uint8_t buf[8];
  uint32_t produced;  // bytes produced before buf, modulo 2^32
};

}  // namespace rdr
