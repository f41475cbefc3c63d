/*
 * Checks Pbkdf2 against published PBKDF2 vectors for HMAC-SHA-1 and HMAC-SHA-256. The vectors
 * include a key length that is not a multiple of the hash size, and the tests also check that a
 * null password matches an empty one. The time-budgeted constructor is run under a fake monotonic
 * clock to check that it applies whole batches of rounds. The salt and round count it reports must
 * then reproduce its key.
 */
#include "tqcore/base/crypto/Pbkdf2.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/plat/Time.h"

namespace crypto {
namespace {

// Derives with a fixed round count, checks that the count is reported back and that the key buffer
// is secure, and returns the key as hex.
std::string derive(const char* password, const std::string& salt, uint32_t rounds, int keyLength, int bits) {
  Pbkdf2 derived(password, reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()), rounds,
                 keyLength, bits);
  EXPECT_EQ(rounds, derived.rounds());
  EXPECT_TRUE(derived.key().isSecure());
  return plat::binToHex(derived.key().data(), derived.key().length()).str();
}

TEST(Pbkdf2, PublishedVectors) {
  struct Case {
    const char* password;
    const char* salt;
    uint32_t rounds;
    int keyLength;
    int bits;
    const char* key;
  } cases[] = {
      // RFC 6070 (HMAC-SHA-1)
      {"password", "salt", 1, 20, 160, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, 160, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, 160, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25, 160,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      // RFC 7914 section 11 (HMAC-SHA-256), two blocks each
      {"passwd", "salt", 1, 64, 256,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000, 64, 256,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
      // A length that is not a multiple of the hash: the first 40 bytes of two blocks.
      {"passwd", "salt", 1, 40, 256,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password) + " " + std::to_string(c.rounds));
    EXPECT_EQ(c.key, derive(c.password, c.salt, c.rounds, c.keyLength, c.bits));
  }
  // A null password must give the same key as an empty one.
  EXPECT_EQ(derive("", "salt", 3, 20, 160), derive(nullptr, "salt", 3, 20, 160));
}

int64_t fakeNow = 0;
// Each reading moves the fake clock on by 40 ms (400000 units), so the round count does not depend
// on the machine's speed.
int64_t fakeClock(int64_t, bool*) { return fakeNow += 10000 * 40; }  // 40 ms a reading

TEST(Pbkdf2, TimeBudgetRunsWholeStepsOfRounds) {
  plat::MonotonicClockFn old = plat::setMonotonicClockOverride(fakeClock);
  // The first reading is 40 ms, so the deadline is 140 ms. After 10000, 20000 and 30000 rounds the
  // clock reads 80, 120 and 160 ms, and 160 ends the loop.
  Pbkdf2 derived("pw", 32, 16, 100, 256);
  plat::setMonotonicClockOverride(old);
  // Readings: the start, then one after each step: 40, 80, 120 ms.
  EXPECT_EQ(30000u, derived.rounds());
  EXPECT_EQ(16, derived.salt().length());
  EXPECT_EQ(32, derived.key().length());
  // Deriving again with the reported salt and rounds must give the same key, which shows that the
  // batches add up to one plain run.
  Pbkdf2 again("pw", derived.salt().data(), 16, derived.rounds(), 32, 256);
  EXPECT_EQ(plat::binToHex(again.key().data(), 32).str(), std::string(plat::binToHex(derived.key().data(), 32).str()));
}

}  // namespace
}  // namespace crypto
