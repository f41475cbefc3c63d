// RSA key generation in time slices: the prime search runs on mbedTLS big
// numbers and gives up a slice at its deadline, so that a 2048-bit key can
// be made on the event loop without blocking it for long.
#include <climits>
#include <mbedtls/bignum.h>
#include <mbedtls/rsa.h>

#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/crypto/Mpi.h"
#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/ParameterAlias.h"
#include "tqcore/base/plat/Time.h"

namespace crypto {

namespace {

plat::LogSrc vlog("RsaPrivateKey");

plat::IntParameter& modulusBitsParam() {
  static plat::IntParameter param("RsaModulusBits",
                                  "Total number of bits to use when generating public and private keys",
                                  2048, false, nullptr, 512, 8192);
  return param;
}

// Registered with the global configuration before main, like every parameter.
plat::IntParameter& registeredBits = modulusBitsParam();
plat::ParameterAlias bitsAlias("RSA_Modulus_Bits", &modulusBitsParam());

void check(int rc) {
  if (rc != 0) throw MbedTlsException("MbedTls error", rc);
}

// Sets x to a random prime of exactly bits bits; false (x zero) when the
// deadline passed first.
bool findPrime(mbedtls_mpi* x, size_t bits, int64_t deadline) {
  check(mbedtls_mpi_fill_random(x, (bits + 7) / 8, mbedTlsRandom, nullptr));
  size_t len = mbedtls_mpi_bitlen(x);
  if (len > bits) check(mbedtls_mpi_shift_r(x, len - bits + 1));
  check(mbedtls_mpi_set_bit(x, bits - 1, 1));
  check(mbedtls_mpi_set_bit(x, 0, 1));
  for (int count = 1;; count++) {
    int rc = mbedtls_mpi_is_prime_ext(x, 40, mbedTlsRandom, nullptr);
    if (rc == 0) return true;
    if (rc != MBEDTLS_ERR_MPI_NOT_ACCEPTABLE) check(rc);
    if (count % 5 == 0 && plat::monotonicNow() >= deadline) {
      check(mbedtls_mpi_lset(x, 0));
      return false;
    }
    check(mbedtls_mpi_add_int(x, x, 2));
  }
}

// The primes and private numbers of ctx for nbits; false when the deadline
// passed (a found P is kept for the next slice).
bool keyStep(mbedtls_rsa_context* ctx, uint32_t nbits, int64_t deadline) {
  if (mbedtls_mpi_cmp_int(&ctx->P, 0) == 0 && !findPrime(&ctx->P, (nbits + 1) / 2, deadline))
    return false;
  Mpi hMpi, gMpi, p1Mpi, q1Mpi;
  mbedtls_mpi& h = hMpi.n;
  mbedtls_mpi& g = gMpi.n;
  mbedtls_mpi& p1 = p1Mpi.n;
  mbedtls_mpi& q1 = q1Mpi.n;
  for (;;) {
    if (!findPrime(&ctx->Q, nbits / 2, deadline)) return false;
    if (mbedtls_mpi_cmp_mpi(&ctx->P, &ctx->Q) == 0) continue;
    if (mbedtls_mpi_cmp_mpi(&ctx->P, &ctx->Q) < 0) mbedtls_mpi_swap(&ctx->P, &ctx->Q);
    check(mbedtls_mpi_mul_mpi(&ctx->N, &ctx->P, &ctx->Q));
    if (mbedtls_mpi_bitlen(&ctx->N) != nbits) continue;
    check(mbedtls_mpi_sub_int(&p1, &ctx->P, 1));
    check(mbedtls_mpi_sub_int(&q1, &ctx->Q, 1));
    check(mbedtls_mpi_mul_mpi(&h, &p1, &q1));
    check(mbedtls_mpi_gcd(&g, &ctx->E, &h));
    if (mbedtls_mpi_cmp_int(&g, 1) != 0) {
      // N must not keep its full size: a slice that ends in the next search
      // would take it for a finished key.
      check(mbedtls_mpi_lset(&ctx->N, 0));
      continue;
    }
    break;
  }
  check(mbedtls_mpi_inv_mod(&ctx->D, &ctx->E, &h));
  check(mbedtls_mpi_mod_mpi(&ctx->DP, &ctx->D, &p1));
  check(mbedtls_mpi_mod_mpi(&ctx->DQ, &ctx->D, &q1));
  check(mbedtls_mpi_inv_mod(&ctx->QP, &ctx->Q, &ctx->P));
  ctx->len = (nbits + 7) / 8;
  return true;
}

}  // namespace

void RsaPrivateKey::generate(GenerateCallback* cb, bool asynchronous) {
  vlog.info("Generating RSA private key");
  if (generateCb_ || !cb) plat::assertionFailed(PLAT_ASSERTION("!generateCb && cb"));
  generateCb_ = cb;
  impl_.clear();
  generateBits_ = uint32_t(modulusBitsParam().getValue());
  check(mbedtls_mpi_lset(&impl_.context()->E, 65537));
  if (asynchronous) {
    timer_.start(0);
    return;
  }
  while (!generateStep()) {
  }
}

bool RsaPrivateKey::generateStep() {
  if (uint32_t(impl_.bits()) != generateBits_) {
    int64_t deadline = plat::monotonicNow() + 100000;
    if (!keyStep(impl_.context(), generateBits_, deadline)) return false;
    if (uint32_t(impl_.bits()) != generateBits_)
      plat::assertionFailed(PLAT_ASSERTION("mBits() == generateBits"));
  }
  generateBits_ = 0;
  GenerateCallback* cb = generateCb_;
  generateCb_ = nullptr;
  cb->keyGenerated(this);
  return true;
}

bool RsaPrivateKey::handleTimeout(plat::Timer*) {
  return !generateStep();
}

}  // namespace crypto
