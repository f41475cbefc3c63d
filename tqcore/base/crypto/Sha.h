// SHA-224/256/384/512 (and SHA-1 for old formats only) over mbedTLS, with
// one-shot helpers for bytes in memory and for everything a stream holds.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/MBuf.h"

namespace rdr {
class InStream;
class OutStream;
}

namespace crypto {

class Sha {
public:
  // Starts a hash of digestBits 224, 256, 384 or 512, or 160 (SHA-1) when
  // allowSha1ForLegacyCode; any other size is a fatal assertion.
  Sha(int digestBits, bool allowSha1ForLegacyCode = false);
  // Wipes the hash state.
  ~Sha();
  Sha(const Sha&) = delete;
  Sha& operator=(const Sha&) = delete;

  int digestBits() const { return digestBits_; }
  int digestBytes() const { return digestBits_ / 8; }

  // Starts again, for a new message after finish.
  void reset();
  // Feeds length bytes.
  void update(int length, const void* bytes);
  // Writes the digest (digestBytes()) to buffer; a smaller bufSize is a
  // fatal assertion "bufSize >= digestBits/8". Reset before hashing again.
  void finish(void* buffer, int bufSize);

  // Saves the running hash: the hash library's context fields in order
  // (byte count, chaining state, pending block, then for SHA-224/256 and
  // SHA-384/512 one variant byte), integers in this machine's byte order.
  void writeState(rdr::OutStream& out) const;
  // Restores a state saved by an object of the same digest size, waiting for
  // each field. A variant byte that does not fit this size throws
  // plat::Exception "Hash state does not match the digest size".
  void readState(rdr::InStream& in);

private:
  union Context;
  int digestBits_;
  Context* ctx_;
};

// The digest of length bytes into out, resized to digestBits/8 bytes.
void shaDigest(int digestBits, int length, const void* bytes, plat::MBuf<unsigned char>& out,
               bool allowSha1 = false);

// The digest of every byte the stream can deliver now (without waiting)
// into out, a new non-secure buffer of digestBits/8 bytes. The consumed
// bytes are released with the stream's setCheckpoint.
void shaDigestStream(plat::MBuf<unsigned char>& out, int digestBits, rdr::InStream& in,
                     bool allowSha1 = false);

}  // namespace crypto
