// Elliptic-curve keys over mbedTLS: ECDSA on the NIST prime curves and ECDH
// (X25519, X448) on the Montgomery curves, with stream forms for the public
// and private parts. The TLS layer turns the EC keys of certificates and key
// files into EcKey objects through these forms.
//
// Stream forms:
//   public, Montgomery:  key length byte (32 or 56), then u little-endian
//   public, prime curve: FF FE CD 5A, a length byte, the uncompressed point
//   private (any curve): U16 length, then d big-endian
//   ECDSA signature:     U16 total length 2n, then r and s in n bytes each
#pragma once

#include <memory>

#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/plat/MBuf.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace crypto {

class EcKey {
public:
  // The values 2 to 5 equal mbedTLS's group identifiers of these curves.
  enum Curve {
    Curve25519 = 0,
    Curve448 = 1,
    Secp224r1 = 2,
    Secp256r1 = 3,
    Secp384r1 = 4,
    Secp521r1 = 5,
  };

  // An empty key on curve; mbedTLS failures throw MbedTlsException "mbedtls_ecp_group_load".
  explicit EcKey(Curve curve);
  ~EcKey();
  EcKey(const EcKey&) = delete;
  EcKey& operator=(const EcKey&) = delete;

  Curve curve() const;
  // Forgets d and Q.
  void clear();
  // Same curve and equal public points.
  bool operator==(const EcKey& other) const;
  bool operator!=(const EcKey& other) const { return !(*this == other); }

  // A new key pair; failure throws MbedTlsException "mbedtls_ecp_gen_keypair".
  void generate();
  // A Curve25519 key derived from a 32-byte seed (other curves or lengths
  // are fatal assertions).
  void setFromNcwSeed(ByteView seed, bool flag);

  // The public form, waiting for its bytes. A Montgomery length byte other
  // than the key length throws plat::Exception "Bad length"; a bad prime
  // form throws plat::Exception or MbedTlsException "Invalid public key".
  // raw, when given, receives a Montgomery key's bytes as read.
  bool readPublic(rdr::InStream& in, plat::MBuf<unsigned char>* raw = nullptr);
  void writePublic(rdr::OutStream& out) const;
  // Prime curves: the uncompressed point alone.
  void writePublicPoint(rdr::OutStream& out) const;
  // The private form; a length of 67 or more, or a value mbedTLS refuses,
  // throws "Invalid private key". Q is computed from d.
  bool readPrivate(rdr::InStream& in);
  void writePrivate(rdr::OutStream& out) const;

  // pubKey becomes the public part of this key (same curve, else a thrown
  // plat::AssertionFail).
  void getPublicKey(EcKey& pubKey) const;
  // X25519 / X448 with peerKey's public value; out receives the 32 or 56
  // bytes little-endian. Prime curves throw plat::Exception
  // "Operation not supported for key type".
  void computeSharedSecret(plat::MBuf<unsigned char>& out, const EcKey& peerKey) const;
  // Deterministic ECDSA over the SHA-2 digest (digestBits) of data.
  void sign(rdr::OutStream& out, ByteView data, int digestBits) const;
  // Throws MbedTlsException "Invalid signature" when it does not hold.
  bool verify(rdr::InStream& in, ByteView data, int digestBits) const;

private:
  struct Impl;
  int keyBytes() const;
  bool isMontgomery() const;
  std::unique_ptr<Impl> impl;
};

}  // namespace crypto
