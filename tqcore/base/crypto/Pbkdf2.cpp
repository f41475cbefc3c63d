/*
 * Derives PBKDF2 keys from a password and salt with HMAC-SHA-n, either with a fixed round count or
 * with a random salt and as many rounds as a time budget allows. Both constructors call
 * firstRound, which computes the first HMAC output U1 of every output block, and then moreRounds.
 * moreRounds continues each block's chain from the end stored in last_ and XORs each new U into
 * key_. Because the chain's end is kept, rounds added in several batches give the same key as one
 * run. key_ is cut to the requested length only at the end.
 */
#include "tqcore/base/crypto/Pbkdf2.h"

#include <cstring>

#include "tqcore/base/crypto/Hmac.h"
#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"

namespace crypto {

namespace {

// Size of each batch in the budgeted constructor; it is also the least number of rounds that
// constructor runs.
const uint32_t BudgetStep = 10000;
const uint32_t MaxBudgetRounds = 10000000;

}  // namespace

Pbkdf2::Pbkdf2(const char* password, const unsigned char* salt, int saltLength, uint32_t rounds, int keyLength,
               int digestBits)
    : key_(true), last_(true), rounds_(0), salt_(salt, saltLength, true), hashLength_(digestBits / 8),
      digestBits_(digestBits) {
  firstRound(password, keyLength);
  // firstRound has already counted one round, so rounds 0 and 1 both end with rounds_ == 1.
  moreRounds(password, rounds > 1 ? rounds - 1 : 0);
  key_.resize(keyLength);
}

Pbkdf2::Pbkdf2(const char* password, int keyLength, int saltLength, int budgetMs, int digestBits)
    : key_(true), last_(true), rounds_(0), salt_(true), hashLength_(digestBits / 8), digestBits_(digestBits) {
  salt_.resize(saltLength);
  {
    RandomStream random;
    for (int done = 0; done < saltLength; done += 16) {
      int n = saltLength - done < 16 ? saltLength - done : 16;
      const uint8_t* p = random.readBytes(salt_.data() + done, n);
      if (p != salt_.data() + done) memcpy(salt_.data() + done, p, size_t(n));
    }
  }
  firstRound(password, keyLength);
  // The budget is multiplied by 10000 to give clock units; the test's fake clock uses the same
  // scale.
  int64_t deadline = plat::monotonicNow() + int64_t(budgetMs) * 10000;
  // This batch brings the single round of firstRound up to 10000. The loop then adds 10000 at a
  // time while the deadline is ahead and the total is below 10000000.
  moreRounds(password, BudgetStep - 1);
  while (plat::monotonicNow() < deadline && rounds_ < MaxBudgetRounds) moreRounds(password, BudgetStep);
  key_.resize(keyLength);
}

void Pbkdf2::firstRound(const char* password, int keyLength) {
  // Whole hash blocks, rounded up: a 40-byte key with SHA-256 (32 bytes) needs 2 blocks, 64 bytes,
  // cut to 40 by the constructor.
  int blocks = (keyLength + hashLength_ - 1) / hashLength_;
  key_.resize(blocks * hashLength_);
  plat::MBuf<unsigned char> work(true);
  work.assign(salt_, salt_.length() + 4);
  Hmac hmac(digestBits_, int(plat::strLen(password)), password ? password : "");
  // work is the salt followed by the block index i as 4 big-endian bytes; U1 of block i is
  // HMAC(password, salt || i).
  for (int i = 1; i <= blocks; i++) {
    unsigned char* counter = work.data() + salt_.length();
    counter[0] = uint8_t(i >> 24);
    counter[1] = uint8_t(i >> 16);
    counter[2] = uint8_t(i >> 8);
    counter[3] = uint8_t(i);
    hmac.update(work.length(), work.data());
    hmac.finish(key_.data() + (i - 1) * hashLength_, hashLength_);
    // reset makes the same keyed Hmac ready for the next message.
    hmac.reset();
  }
  rounds_ = 1;
  // last_ starts as the U1 values, which are the chain ends that moreRounds continues.
  last_.assign(key_);
}

void Pbkdf2::moreRounds(const char* password, uint32_t n) {
  if (n == 0) return;
  Hmac hmac(digestBits_, int(plat::strLen(password)), password ? password : "");
  // Blocks are independent, so each one runs all n rounds before the next block starts.
  for (int offset = 0; offset < key_.length(); offset += hashLength_) {
    unsigned char* u = last_.data() + offset;
    unsigned char* block = key_.data() + offset;
    for (uint32_t r = 0; r < n; r++) {
      hmac.update(hashLength_, u);
      hmac.finish(u, hashLength_);
      for (int j = 0; j < hashLength_; j++) block[j] ^= u[j];
      hmac.reset();
    }
  }
  rounds_ += n;
}

}  // namespace crypto
