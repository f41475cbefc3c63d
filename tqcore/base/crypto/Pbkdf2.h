// crypto::Pbkdf2: keys derived from passwords with PBKDF2 (RFC 8018) over
// HMAC-SHA-n, with a given number of rounds or as many as a time budget
// allows. The password-hash records (PasswordHash.h) are built on it.
//   crypto::Pbkdf2 derived("password", salt, saltLength, 20000, 64, 512);
//   derived.key()   // 64 bytes
#pragma once

#include <cstdint>

#include "tqcore/base/plat/MBuf.h"

namespace crypto {

class Pbkdf2 {
public:
  // Derives keyLength bytes from password (null counts as empty) and the
  // saltLength bytes at salt with exactly rounds rounds (0 counts as 1) of
  // HMAC-SHA-digestBits (160, 224, 256, 384 or 512).
  Pbkdf2(const char* password, const unsigned char* salt, int saltLength, uint32_t rounds, int keyLength,
         int digestBits);
  // Derives keyLength bytes with a random salt of saltLength bytes, running
  // rounds in steps of 10000 until budgetMs milliseconds have passed on the
  // monotonic clock (at least 10000 rounds, at most 10000000).
  Pbkdf2(const char* password, int keyLength, int saltLength, int budgetMs, int digestBits);
  Pbkdf2(const Pbkdf2&) = delete;
  Pbkdf2& operator=(const Pbkdf2&) = delete;

  // The derived key (secure).
  const plat::MBuf<unsigned char>& key() const { return key_; }
  // The rounds actually applied.
  uint32_t rounds() const { return rounds_; }
  // The salt used (secure).
  const plat::MBuf<unsigned char>& salt() const { return salt_; }

private:
  void firstRound(const char* password, int keyLength);
  void moreRounds(const char* password, uint32_t n);

  plat::MBuf<unsigned char> key_;
  plat::MBuf<unsigned char> last_;  // the last U of every block
  uint32_t rounds_;
  plat::MBuf<unsigned char> salt_;
  int hashLength_;
  int digestBits_;
};

}  // namespace crypto
