/*
 * Computes HMAC over crypto::Sha: setKey turns the key into inner and outer pad blocks, reset
 * feeds the inner pad to start each message, update feeds message bytes, and finish hashes the
 * outer pad with the inner digest. writeState and readState save and restore the hash together
 * with both pads.
 */
#include "tqcore/base/crypto/Hmac.h"

#include <cstring>

#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace crypto {

Hmac::Hmac(int digestBits, int keyLength, const void* key)
    : sha_(digestBits, true), blockSize_(digestBits <= 256 ? 64 : 128) {
  // These equal the pads of an empty key, but the inner hash is started only by setKey or reset.
  memset(inner_, 0x36, sizeof(inner_));
  memset(outer_, 0x5C, sizeof(outer_));
  if (key)
    setKey(keyLength, key);
}

Hmac::~Hmac() {
  plat::secureZero(inner_, sizeof(inner_));
  plat::secureZero(outer_, sizeof(outer_));
}

void Hmac::setKey(int keyLength, const void* key) {
  // The key block is built in inner_, then turned into both pads.
  memset(inner_, 0, sizeof(inner_));
  if (keyLength > blockSize_) {
    Sha keyHash(sha_.digestBits(), true);
    keyHash.update(keyLength, key);
    keyHash.finish(inner_, sizeof(inner_));
  } else if (keyLength > 0) {
    memcpy(inner_, key, static_cast<size_t>(keyLength));
  }
  // All 128 bytes become pad bytes, though only blockSize_ of them are hashed.
  for (size_t i = 0; i < sizeof(inner_); ++i) {
    outer_[i] = inner_[i] ^ 0x5C;
    inner_[i] ^= 0x36;
  }
  reset();
}

void Hmac::update(int length, const void* bytes) {
  sha_.update(length, bytes);
}

void Hmac::finish(void* buffer, int bufSize) {
  uint8_t innerDigest[64];
  // 64 bytes holds the largest digest; only digestBytes() of it enter the outer hash.
  sha_.finish(innerDigest, sizeof(innerDigest));
  // After finish the hash holds the outer state, so the next message needs reset().
  sha_.reset();
  sha_.update(blockSize_, outer_);
  sha_.update(sha_.digestBytes(), innerDigest);
  sha_.finish(buffer, bufSize);
  plat::secureZero(innerDigest, sizeof(innerDigest));
}

void Hmac::reset() {
  sha_.reset();
  sha_.update(blockSize_, inner_);
}

void Hmac::writeState(rdr::OutStream& out) const {
  sha_.writeState(out);
  out.writeBytes(inner_, sizeof(inner_));
  out.writeBytes(outer_, sizeof(outer_));
}

void Hmac::readState(rdr::InStream& in) {
  sha_.readState(in);
  for (uint8_t* block : {inner_, outer_}) {
    // A fixed 128 bytes per block, matching writeState; when readBytes returns a pointer other
    // than block, the bytes are copied in from it.
    const uint8_t* p = in.readBytes(block, 128);
    if (p != block)
      memcpy(block, p, 128);
  }
}

}  // namespace crypto
