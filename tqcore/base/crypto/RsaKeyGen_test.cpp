/*
 * Tests the time-sliced RSA key generation: the RsaModulusBits setting and its bounds,
 * asynchronous and synchronous runs, a slice that ends right after a refused prime pair, fatal
 * misuse, and destroying a key mid-run. Recorder counts keyGenerated calls and keeps the last key
 * passed, and expectGoodKey checks the shape keyStep leaves behind. The size setting is global, so
 * every test that changes it sets 2048 back at its end for the tests after it.
 */
#include <gtest/gtest.h>

#include <mbedtls/rsa.h>

#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "testsupport/LoopTest.h"
#include "tqcore/base/crypto/RandomStream.h"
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

// keyStep looks for P with (bits+1)/2 bits first, then Q with bits/2, and swaps them so that P is
// the larger. For 1023 bits that gives a 512-bit P, a 511-bit Q and len (1023+7)/8 = 128.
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

TEST(RsaKeyGeneration, ModulusBitsSettingAndItsBounds) {
  plat::ConfigParameter* param = plat::Configuration::global().findParam("RsaModulusBits", true);
  ASSERT_NE(nullptr, param);
  EXPECT_STREQ("Total number of bits to use when generating public and private keys",
               param->getDescription());
  // The default comes from modulusBitsParam. 511 and 8193 lie just outside its 512..8192 range and
  // must be refused, while the two bounds themselves are taken.
  EXPECT_EQ(2048, param->getInt());
  struct Case {
    const char* value;
    bool taken;
  } cases[] = {{"511", false}, {"512", true}, {"8192", true}, {"8193", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.taken, plat::Configuration::global().set("RsaModulusBits", c.value, 60)) << c.value;
    param->unset(60, false);
  }
}

TEST(RsaKeyGeneration, AsynchronousDefaultSizeCallsBackOnceFromTheLoop) {
  setBits(2048);
  io::FdSelectManager loop;
  crypto::RsaPrivateKey key;
  Recorder rec;
  key.generate(&rec, true);
  // With asynchronous set, generate only starts a zero-delay timer, so no slice can run inside the
  // call.
  EXPECT_EQ(0, rec.calls);  // nothing inside the call
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return rec.calls > 0; }, 120));
  // handleTimeout returns false once generateStep has finished. Running the loop a little longer
  // shows that no second callback follows.
  testsupport::runFor(loop, 50);
  EXPECT_EQ(1, rec.calls);
  EXPECT_EQ(&key, rec.last);
  expectGoodKey(key, 2048);
}

// Synchronous generate calls generateStep in a loop before returning, so the log line and the
// single callback are both there when it returns.
TEST(RsaKeyGeneration, SynchronousOddSizeAndASecondRun) {
  setBits(1023);
  testsupport::LogCapture log("rsacap", "RsaPrivateKey", 100);
  crypto::RsaPrivateKey key;
  Recorder rec;
  key.generate(&rec, false);
  EXPECT_EQ(log.levelTexts(), std::vector<std::string>{"30 Generating RSA private key"});
  EXPECT_EQ(1, rec.calls);
  expectGoodKey(key, 1023);
  // The same object generates again once idle.
  setBits(512);
  // generateStep clears generateCb_ before calling back, so the same object may generate again,
  // and clear() in generate drops the 1023-bit key.
  key.generate(&rec, false);
  EXPECT_EQ(2, rec.calls);
  expectGoodKey(key, 512);
  setBits(2048);
}

// A clock that moves 10 us at every reading, so that a slice ends after a
// fixed number of prime candidates whatever the machine's speed.
int64_t steppingClock(int64_t, bool* jumped) {
  // Each reading moves the clock by 100, so a slice whose deadline lies 100000 ahead always ends
  // after the same number of readings, and so after the same number of failed prime candidates.
  static int64_t now = 0;
  if (jumped) *jumped = false;
  return now += 100;
}

TEST(RsaKeyGeneration, ASliceEndingAfterARefusedPairDoesNotFinishTheKey) {
  setBits(512);
  io::FdSelectManager loop;
  crypto::RsaPrivateKey key;
  Recorder rec;
  // The loop never runs here, so the test drives generateStep by hand and nothing else moves the
  // clock.
  key.generate(&rec, true);
  // P = 1 (mod 65537), just below 2^256: every Q gives a full-size N but
  // gcd(E, (P-1)(Q-1)) = E, so every pair is refused.
  // (Read from bytes, so that P has no unused high limb: mbedTLS's prime
  // test refuses numbers that carry one.)
  mbedtls_mpi* p = &key.impl().context()->P;
  const std::vector<unsigned char> ones(32, 0xff);
  mbedtls_mpi_uint rest = 0;
  ASSERT_EQ(0, mbedtls_mpi_read_binary(p, ones.data(), ones.size()));
  // Subtracting rest - 1 makes P = 1 (mod 2 * 65537), so P is odd and P - 1 is a multiple of E.
  // Stepping down by 2 * 65537 keeps both properties until P is prime.
  ASSERT_EQ(0, mbedtls_mpi_mod_int(&rest, p, 2 * 65537));
  ASSERT_EQ(0, mbedtls_mpi_sub_int(p, p, mbedtls_mpi_sint(rest) - 1));
  while (mbedtls_mpi_is_prime_ext(p, 40, crypto::mbedTlsRandom, nullptr) != 0)
    ASSERT_EQ(0, mbedtls_mpi_sub_int(p, p, 2 * 65537));

  plat::MonotonicClockFn previous = plat::setMonotonicClockOverride(&steppingClock);
  // P is non-zero, so keyStep skips its search, and the first slice ends inside the Q search after
  // refused pairs. The second slice reads impl_.bits() from N: had N kept 512 bits, generateStep
  // would skip keyStep and call back at once.
  bool first = key.generateStep();
  bool second = key.generateStep();
  // The real clock is restored before any expectation, so that later tests never see the stepping
  // one.
  plat::setMonotonicClockOverride(previous);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second) << "a refused pair was taken for the key";
  EXPECT_EQ(0, rec.calls);
  setBits(2048);
}

// After an asynchronous start the callback pointer stays set, because the loop never runs, so a
// second generate hits the assertion. A null callback hits it before anything else happens.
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
    // At 4096 bits, one pass of the loop runs at most a first slice. The key's destructor must
    // then end the generation, so that the later loop run calls nothing.
    loop.processEvents(0);
  }
  testsupport::runFor(loop, 50);
  EXPECT_EQ(0, rec.calls);
  setBits(2048);
}

}  // namespace
