// The process's single source of cryptographic random bytes: one HMAC_DRBG
// (HMAC-SHA-256) seeded once from the kernel, read through short-lived
// stream objects that hold the generator's lock while they live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <pthread.h>

#include "tqcore/base/rdr/InStream.h"

namespace crypto {

// Build one where random bytes are needed, read, and let it go:
//   crypto::RandomStream rs; uint32_t n = rs.readUniformU32(10);
// The constructor waits while another thread holds a stream; one thread may
// hold several. Reading never ends. Errors of the kernel's random device
// pass out of the constructor (the lock is then not held).
class RandomStream : public rdr::InStream {
public:
  RandomStream();
  // Wipes the buffered bytes and releases the lock.
  ~RandomStream() override;
  // A copy would release the lock a second time and read the original's buffer.
  RandomStream(const RandomStream&) = delete;
  RandomStream& operator=(const RandomStream&) = delete;

  // Always 0: a random stream has no position.
  int pos() override { return 0; }
  bool atEndOfMsg() override { return false; }

protected:
  // Produces the next 16 bytes; more than 16 at once throws
  // plat::Exception "item size too large".
  bool overrun(int nItems) override;

private:
  // Restarts the generator from a fixed 32-byte seed in place of the
  // kernel's bytes. Only the generator's own tests reach it (through the
  // friend they define), so no code of the product can make it predictable.
  static void seedForTesting(const uint8_t seed[32]);
  friend class RandomStreamTest;

  uint8_t buf_[16];
  pthread_mutex_t* mutex_;
};

// The random-number callback given to mbedTLS (f_rng). source, when not
// null, is an rdr::InStream whose bytes come first, up to its end; the rest
// comes from a RandomStream. Answers 0, or -0x003C
// (MBEDTLS_ERR_ENTROPY_SOURCE_FAILED) on any failure; never throws.
int mbedTlsRandom(void* source, unsigned char* output, size_t length);

}  // namespace crypto
