/*
 * Keeps one process-wide HMAC_DRBG and hands out its output through RandomStream. The constructor
 * locks the generator's recursive mutex and draws a first 16-byte block. Each overrun runs one
 * generate step, and the destructor wipes the buffer and unlocks. overrun and the generator state
 * rely on the lock that the stream holds. mbedTlsRandom fits the stream to the mbedTLS callback
 * form, taking bytes from a caller's stream first.
 */
#include "tqcore/base/crypto/RandomStream.h"

#include <cstdlib>
#include <cstring>

#include "tqcore/base/crypto/Hmac.h"
#include "tqcore/base/crypto/RandomBytes.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Mutex.h"
#include "tqcore/base/plat/StrUtil.h"

namespace crypto {

namespace {

const int kBlockSize = 16;
const int kEntropySourceFailed = -0x003C;

// The HMAC_DRBG state (NIST SP 800-90A, HMAC-SHA-256, no reseeding).
struct Generator {
  pthread_mutex_t mutex;
  uint8_t V[32];
  uint8_t K[32];

  // Instantiation: V is set to all 0x01 and K to all zero, then the seed is mixed in through
  // update.
  void restart(const uint8_t seed[32]) {
    memset(V, 0x01, sizeof(V));
    memset(K, 0x00, sizeof(K));
    update(seed);
  }

  // K = HMAC(K, V || 0x00 || P), V = HMAC(K, V); with P, once more with 0x01.
  void update(const uint8_t* provided) {
    // Runs two passes when seed material is given and one pass when it is not; the loop counter
    // doubles as the separator byte 0x00 or 0x01.
    for (uint8_t round = 0; round < (provided ? 2 : 1); ++round) {
      {
        Hmac h(256, sizeof(K), K);
        h.update(sizeof(V), V);
        h.update(1, &round);
        if (provided)
          h.update(32, provided);
        h.finish(K, sizeof(K));
      }
      nextV();
    }
  }

  // V = HMAC(K, V).
  void nextV() {
    Hmac h(256, sizeof(K), K);
    h.update(sizeof(V), V);
    h.finish(V, sizeof(V));
  }
};

pthread_mutex_t* exitMutex = nullptr;

void destroyMutexAtExit() {
  pthread_mutex_destroy(exitMutex);
}

Generator* createGenerator() {
  Generator* g = new Generator;
  pthread_mutex_init(&g->mutex, plat::recursiveMutexAttr());
  uint8_t seed[32];
  try {
    os::getRandomBytes(seed, sizeof(seed));
  } catch (...) {
    pthread_mutex_destroy(&g->mutex);
    delete g;
    throw;  // not initialised: the next use tries again
  }
  g->restart(seed);
  // The seed lives on only inside K and V.
  plat::secureZero(seed, sizeof(seed));
  exitMutex = &g->mutex;
  atexit(destroyMutexAtExit);
  return g;
}

// The process-wide generator, created (and seeded) on first use.
Generator& generator() {
  // If createGenerator throws, the static stays uninitialised, so the next call tries again.
  static Generator* g = createGenerator();
  return *g;
}

}  // namespace

// generator() runs before the lock is taken, so a seeding failure leaves no lock held.
RandomStream::RandomStream() : mutex_(&generator().mutex) {
  pthread_mutex_lock(mutex_);
  setRewindable(false);
  ptr = end = buf_;
  overrun(kBlockSize);
}

RandomStream::~RandomStream() {
  plat::secureZero(buf_, sizeof(buf_));
  pthread_mutex_unlock(mutex_);
}

bool RandomStream::overrun(int nItems) {
  if (nItems > kBlockSize)
    throw plat::Exception("item size too large");
  Generator& g = generator();
  // Each block is one 16-byte generate call: V advances, its first 16 bytes become the output, and
  // an update without input follows. This is the same sequence as mbedtls_hmac_drbg_random with
  // 16-byte requests, which the test checks.
  g.nextV();
  memcpy(buf_, g.V, kBlockSize);
  g.update(nullptr);
  ptr = buf_;
  end = buf_ + kBlockSize;
  return true;
}

void RandomStream::seedForTesting(const uint8_t seed[32]) {
  Generator& g = generator();
  pthread_mutex_lock(&g.mutex);
  g.restart(seed);
  pthread_mutex_unlock(&g.mutex);
}

int mbedTlsRandom(void* source, unsigned char* output, size_t length) {
  size_t done = 0;
  // Source bytes are used until the source ends. EndOfStream is expected, while any other
  // exception fails the whole call.
  if (source) {
    rdr::InStream* in = static_cast<rdr::InStream*>(source);
    try {
      while (done < length) {
        output[done] = in->readU8();
        ++done;
      }
    } catch (const rdr::EndOfStream&) {
    } catch (...) {
      return kEntropySourceFailed;
    }
  }
  if (done == length)
    return 0;
  try {
    RandomStream rs;
    while (done < length) {
      // Requests are made in chunks of at most 4096 bytes.
      int n = length - done < 4096 ? static_cast<int>(length - done) : 4096;
      const uint8_t* p = rs.readBytes(output + done, n);
      // readBytes can return the stream's own buffer rather than filling output, so the bytes are
      // copied in that case.
      if (p != output + done)
        memcpy(output + done, p, static_cast<size_t>(n));
      done += static_cast<size_t>(n);
    }
  } catch (...) {
    return kEntropySourceFailed;
  }
  return 0;
}

}  // namespace crypto
