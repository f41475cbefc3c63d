#include <gtest/gtest.h>

#include <mbedtls/rsa.h>

#include "testsupport/LoopTest.h"
#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"

namespace {

struct Recorder : crypto::RsaPrivateKey::GenerateCallback {
  void keyGenerated(crypto::RsaPrivateKey* key) override {
    calls++;
    last = key;
  }
  int calls = 0;
  crypto::RsaPrivateKey* last = nullptr;
};

void setBits(int bits) {
  // Through the alias, so that it is checked too.
  ASSERT_TRUE(plat::Configuration::global().set("RSA_Modulus_Bits", std::to_string(bits).c_str(), 50));
}

void expectGoodKey(const crypto::RsaPrivateKey& key, size_t bits) {
  mbedtls_rsa_context* ctx = key.impl().context();
  EXPECT_EQ(bits, mbedtls_mpi_bitlen(&ctx->N));
  EXPECT_EQ((bits + 1) / 2, mbedtls_mpi_bitlen(&ctx->P));
  EXPECT_EQ(bits / 2, mbedtls_mpi_bitlen(&ctx->Q));
  EXPECT_EQ(0, mbedtls_mpi_cmp_int(&ctx->E, 65537));
  EXPECT_GT(mbedtls_mpi_cmp_mpi(&ctx->P, &ctx->Q), 0);
  EXPECT_EQ((bits + 7) / 8, ctx->len);
  EXPECT_NO_THROW(key.checkPrivate());
}

TEST(RsaKeyGeneration, AsynchronousDefaultSizeCallsBackOnceFromTheLoop) {
  setBits(2048);
  io::FdSelectManager loop;
  crypto::RsaPrivateKey key;
  Recorder rec;
  key.generate(&rec, true);
  EXPECT_EQ(0, rec.calls);  // nothing inside the call
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return rec.calls > 0; }, 120));
  testsupport::runFor(loop, 50);
  EXPECT_EQ(1, rec.calls);
  EXPECT_EQ(&key, rec.last);
  expectGoodKey(key, 2048);
}

TEST(RsaKeyGeneration, SynchronousOddSizeAndASecondRun) {
  setBits(1023);
  crypto::RsaPrivateKey key;
  Recorder rec;
  key.generate(&rec, false);
  EXPECT_EQ(1, rec.calls);
  expectGoodKey(key, 1023);
  // The same object generates again once idle.
  setBits(512);
  key.generate(&rec, false);
  EXPECT_EQ(2, rec.calls);
  expectGoodKey(key, 512);
  setBits(2048);
}

TEST(RsaKeyGenerationDeathTest, SecondGenerationOrNullCallbackIsFatal) {
  EXPECT_DEATH(
      {
        io::FdSelectManager loop;
        crypto::RsaPrivateKey key;
        Recorder rec;
        key.generate(&rec, true);
        key.generate(&rec, true);
      },
      "!generateCb && cb");
  EXPECT_DEATH(
      {
        crypto::RsaPrivateKey key;
        key.generate(nullptr, false);
      },
      "!generateCb && cb");
}

TEST(RsaKeyGeneration, DestroyingTheKeyEndsAGenerationWithoutCallback) {
  setBits(4096);
  io::FdSelectManager loop;
  Recorder rec;
  {
    crypto::RsaPrivateKey key;
    key.generate(&rec, true);
    loop.processEvents(0);
  }
  testsupport::runFor(loop, 50);
  EXPECT_EQ(0, rec.calls);
  setBits(2048);
}

}  // namespace
