// HMAC (RFC 2104) over crypto::Sha. Both padded key blocks are kept, so a
// finished object restarts for the next message without the key.
#pragma once

#include <cstdint>

#include "tqcore/base/crypto/Sha.h"

namespace crypto {

class Hmac {
public:
  // An HMAC of digestBits (160 allowed); when key is not null, setKey(keyLength, key).
  // Without a key, setKey must come before any update.
  Hmac(int digestBits, int keyLength = 0, const void* key = nullptr);
  // Wipes both key blocks, then the hash.
  ~Hmac();
  Hmac(const Hmac&) = delete;
  Hmac& operator=(const Hmac&) = delete;

  int digestBytes() const { return sha_.digestBytes(); }

  // Forms the key blocks (a key longer than the block size is hashed first)
  // and begins the inner hash.
  void setKey(int keyLength, const void* key);
  // Feeds message bytes.
  void update(int length, const void* bytes);
  // Writes the MAC (digestBytes()) to buffer; a smaller bufSize is a fatal
  // assertion "bufSize >= digestBits/8".
  void finish(void* buffer, int bufSize);
  // Restarts with the same key, for the next message.
  void reset();

  // Saves the running MAC: the hash state, then the 128-byte inner and outer
  // key blocks (secret: keep the saved form as safe as the key).
  void writeState(rdr::OutStream& out) const;
  // Restores a state saved by an object of the same digest size.
  void readState(rdr::InStream& in);

private:
  Sha sha_;
  int blockSize_;  // 64 up to SHA-256, 128 above
  uint8_t inner_[128];
  uint8_t outer_[128];
};

}  // namespace crypto
