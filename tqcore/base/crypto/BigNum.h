// Big numbers (mbedtls_mpi) in byte streams: the fixed-length form (exactly
// len bytes, big-endian, unsigned) and the variable-length form (a 16-bit
// big-endian count, then that many bytes). Reads are resumable on
// non-blocking streams.
#pragma once

#include <mbedtls/bignum.h>

#include "tqcore/base/plat/Exception.h"

namespace rdr {
class ByteReader;
class InStream;
class OutStream;
}  // namespace rdr

namespace crypto {

// A number that does not fit its field, or bytes that are no valid number.
class BigNumOverflow : public plat::Exception {
public:
  explicit BigNumOverflow(const char* message) : plat::Exception(message) {}
};

// Reads a len-byte fixed-length number into num, which must start at zero.
// True when num is complete (a non-zero num counts as complete); false while
// bytes are missing, the progress kept in reader for the next call. Zero
// bytes, or bytes mbedTLS refuses, throw BigNumOverflow
// "bigNumReadF invalid bytes". A stream that ends throws its own
// rdr::EndOfStream.
bool bigNumReadF(rdr::InStream& in, mbedtls_mpi& num, int len, rdr::ByteReader& reader);

// The same for the variable-length form; a count above maxLen throws
// BigNumOverflow "bigNumReadV overflow" before any number byte is read.
bool bigNumReadV(rdr::InStream& in, mbedtls_mpi& num, rdr::ByteReader& reader, int maxLen);

// Writes num in exactly len bytes; a number that needs more throws
// BigNumOverflow "bigNumWriteF overflow" and writes nothing.
// The value 1 with len 4 gives 00 00 00 01.
void bigNumWriteF(rdr::OutStream& out, const mbedtls_mpi& num, int len);

// Writes the count L (num's size in bytes, lowered to maxLen, then raised to
// minLen) and then num in L bytes. The value 1 with maxLen 4, minLen 0 gives
// 00 01 01; with minLen 3, 00 03 00 00 01. A number longer than maxLen ends
// in "bigNumWriteF overflow" after the count.
void bigNumWriteV(rdr::OutStream& out, const mbedtls_mpi& num, int maxLen, int minLen);

}  // namespace crypto
