// The fields of the mbedTLS group (bit sizes) are read in this file only.
#include "tqcore/base/crypto/EcKey.h"

#include <algorithm>
#include <cstring>
#include <mbedtls/ecdh.h>
#include <mbedtls/ecdsa.h>
#include <mbedtls/ecp.h>

#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/crypto/Mpi.h"
#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace crypto {

namespace {

// Four bytes written before every Weierstrass public point. readPublic refuses a key whose first
// four bytes differ.
const uint8_t PublicMarker[4] = {0xFF, 0xFE, 0xCD, 0x5A};

// Maps the curve to its mbedTLS group. A value outside the enum falls through to
// MBEDTLS_ECP_DP_NONE, which makes the group load in the constructor fail and throw.
mbedtls_ecp_group_id groupOf(EcKey::Curve curve) {
  switch (curve) {
    case EcKey::Curve25519: return MBEDTLS_ECP_DP_CURVE25519;
    case EcKey::Curve448: return MBEDTLS_ECP_DP_CURVE448;
    case EcKey::Secp224r1: return MBEDTLS_ECP_DP_SECP224R1;
    case EcKey::Secp256r1: return MBEDTLS_ECP_DP_SECP256R1;
    case EcKey::Secp384r1: return MBEDTLS_ECP_DP_SECP384R1;
    case EcKey::Secp521r1: return MBEDTLS_ECP_DP_SECP521R1;
  }
  return MBEDTLS_ECP_DP_NONE;
}

// Ties the four prime curves to mbedTLS's own numbering, so their EcKey value and group id agree.
// The two Montgomery curves are not covered here and rely on groupOf alone.
static_assert(int(EcKey::Secp224r1) == int(MBEDTLS_ECP_DP_SECP224R1) &&
                  int(EcKey::Secp256r1) == int(MBEDTLS_ECP_DP_SECP256R1) &&
                  int(EcKey::Secp384r1) == int(MBEDTLS_ECP_DP_SECP384R1) &&
                  int(EcKey::Secp521r1) == int(MBEDTLS_ECP_DP_SECP521R1),
              "the prime curves share mbedTLS's group identifiers");

// Thrown by operations that only one curve family supports: shared secrets on the Weierstrass
// curves, and signing or verifying on the Montgomery ones.
void notSupported() {
  throw plat::Exception("Operation not supported for key type");
}

// The digest of data (SHA-1 refused) into hash; returns its length.
int digest(ByteView data, int digestBits, unsigned char* hash) {
  // A secure buffer, so this copy of the digest is wiped. The callers in this file pass a 64-byte
  // hash array.
  plat::MBuf<unsigned char> out(true);
  shaDigest(digestBits, data.length, data.data, out, false);
  memcpy(hash, out.data(), size_t(out.length()));
  return out.length();
}

}  // namespace

// Holds the key: d is the private scalar and Q the public point, and clear() sets both to zero.
// grp is loaded once in the constructor from curve and keeps that group for the life of the key.
struct EcKey::Impl {
  Curve curve;
  mbedtls_ecp_group grp;
  mbedtls_mpi d;
  mbedtls_ecp_point Q;
};

EcKey::EcKey(Curve curve) : impl(new Impl) {
  impl->curve = curve;
  mbedtls_mpi_init(&impl->d);
  mbedtls_ecp_point_init(&impl->Q);
  mbedtls_ecp_group_init(&impl->grp);
  int rc = mbedtls_ecp_group_load(&impl->grp, groupOf(curve));
  if (rc != 0) {
    mbedtls_ecp_group_free(&impl->grp);
    throw MbedTlsException("mbedtls_ecp_group_load", rc);
  }
}

EcKey::~EcKey() {
  mbedtls_ecp_point_free(&impl->Q);
  mbedtls_mpi_free(&impl->d);
  mbedtls_ecp_group_free(&impl->grp);
}

EcKey::Curve EcKey::curve() const {
  return impl->curve;
}

// Frees and re-initialises d and Q, leaving both zero, so each loader starts empty and an error
// path can drop a half-built key. The group is kept.
void EcKey::clear() {
  mbedtls_mpi_free(&impl->d);
  mbedtls_ecp_point_free(&impl->Q);
  mbedtls_mpi_init(&impl->d);
  mbedtls_ecp_point_init(&impl->Q);
}

// Compares the curve and the public point only, so two keys with the same Q but different private
// parts are equal.
bool EcKey::operator==(const EcKey& other) const {
  return impl->curve == other.impl->curve &&
         mbedtls_ecp_point_cmp(&impl->Q, &other.impl->Q) == 0;
}

// Bytes needed for one coordinate, rounded up from the prime's bit size: pbits 255 gives (255+7)/8
// = 32, and pbits 521 gives 66.
int EcKey::keyBytes() const {
  return static_cast<int>((impl->grp.pbits + 7) / 8);
}

bool EcKey::isMontgomery() const {
  return impl->curve == Curve25519 || impl->curve == Curve448;
}

// Replaces both parts with a fresh pair drawn from mbedTlsRandom; the old key is dropped first.
void EcKey::generate() {
  clear();
  int rc = mbedtls_ecp_gen_keypair(&impl->grp, &impl->d, &impl->Q, mbedTlsRandom, nullptr);
  if (rc != 0)
    throw MbedTlsException("mbedtls_ecp_gen_keypair", rc);
}

// Builds d from a big-endian seed of exactly keyBytes() bytes, on a Montgomery group whose nbits
// is 254, then derives Q = d·G.
void EcKey::setFromNcwSeed(ByteView seed, bool flag) {
  const mbedtls_ecp_group& grp = impl->grp;
  PLAT_ASSERT(grp.nbits == 254);
  PLAT_ASSERT(seed.length == keyBytes());
  PLAT_ASSERT(mbedtls_ecp_get_type(&grp) == MBEDTLS_ECP_TYPE_MONTGOMERY);
  clear();
  mbedtls_mpi& d = impl->d;
  int rc = mbedtls_mpi_read_binary(&d, seed.data, size_t(seed.length));
  if (rc == 0) {
    // With flag set, the seed is shifted right by one bit and bit 254 is forced on. A seed of bit
    // length 256 becomes one of length 255.
    if (flag) {
      rc = mbedtls_mpi_shift_r(&d, 1);
      if (rc == 0)
        rc = mbedtls_mpi_set_bit(&d, 254, 1);
    } else {
      // Without the flag, the top set bit is moved to bit 254. A seed whose top bit is 255 has t =
      // 255 and is shifted right by 1, while one with t ≤ 254, or a zero seed, just gets bit 254
      // set.
      size_t t = mbedtls_mpi_bitlen(&d) - 1;
      if (mbedtls_mpi_bitlen(&d) == 0 || t <= 254)
        rc = mbedtls_mpi_set_bit(&d, 254, 1);
      else
        rc = mbedtls_mpi_shift_r(&d, t - 254);
    }
  }
  // In both cases the lowest three bits are cleared, so d is a multiple of 8.
  for (int bit = 0; rc == 0 && bit < 3; ++bit)
    rc = mbedtls_mpi_set_bit(&d, size_t(bit), 0);
  if (rc != 0) {
    clear();
    throw MbedTlsException("setFromNcwSeed", rc);
  }
  // Q is computed from the final d. If that fails, clear() drops the half-built d.
  rc = mbedtls_ecp_mul(&impl->grp, &impl->Q, &d, &impl->grp.G, mbedTlsRandom, nullptr);
  if (rc != 0) {
    clear();
    throw MbedTlsException("mbedtls_ecp_mul", rc);
  }
}

// Reads only a public key; d stays zero. The Montgomery form is a length byte equal to keyBytes(),
// then the coordinate in little-endian order. The Weierstrass form is the marker, a length byte,
// then a SEC1 point. raw receives the Montgomery bytes as read.
bool EcKey::readPublic(rdr::InStream& in, plat::MBuf<unsigned char>* raw) {
  clear();
  if (isMontgomery()) {
    int len = keyBytes();
    uint8_t lenByte = in.readU8();
    if (lenByte != len)
      throw plat::Exception("Bad length");
    uint8_t bytes[56];
    // readBytes may return a pointer other than bytes. The copy is needed because the bytes are
    // reversed in place below.
    const uint8_t* p = in.readBytes(bytes, len);
    if (p != bytes)
      memcpy(bytes, p, size_t(len));
    if (raw) {
      raw->assign(&lenByte, 1);
      raw->append(bytes, len);
    }
    // mbedtls_mpi_read_binary takes big-endian input, hence the reversal. Setting Z to 1
    // afterwards completes Q as a point.
    std::reverse(bytes, bytes + len);
    int rc = mbedtls_mpi_read_binary(&impl->Q.X, bytes, size_t(len));
    // RFC 7748 ignores the top bit of an X25519 u-coordinate.
    if (rc == 0 && impl->curve == Curve25519)
      rc = mbedtls_mpi_set_bit(&impl->Q.X, 255, 0);
    if (rc == 0)
      rc = mbedtls_mpi_lset(&impl->Q.Z, 1);
    if (rc != 0) {
      clear();
      throw MbedTlsException("Error reading public value", rc);
    }
  } else {
    uint8_t marker[4];
    const uint8_t* m = in.readBytes(marker, 4);
    int len = in.readU8();
    // Only a one-byte point, or an uncompressed one of 2*keyBytes()+1 bytes, passes this check.
    // For keyBytes() 66 that is 133, the size of the point buffer.
    if (memcmp(m, PublicMarker, 4) != 0 || (len != 1 && len != 2 * keyBytes() + 1))
      throw plat::Exception("Invalid public key");
    uint8_t point[133];
    const uint8_t* p = in.readBytes(point, len);
    int rc = mbedtls_ecp_point_read_binary(&impl->grp, &impl->Q, p, size_t(len));
    if (rc == 0)
      rc = mbedtls_ecp_check_pubkey(&impl->grp, &impl->Q);
    if (rc != 0) {
      clear();
      throw MbedTlsException("Invalid public key", rc);
    }
  }
  // The checkpoint is set only once the whole key has parsed; every failure above throws before
  // this line.
  in.setCheckpoint();
  return true;
}

// Montgomery keys are written as a length byte and then X reversed to little-endian order, the
// form readPublic expects. Other curves get the marker, a length byte and the uncompressed point.
void EcKey::writePublic(rdr::OutStream& out) const {
  if (isMontgomery()) {
    int len = keyBytes();
    uint8_t bytes[56];
    int ret = mbedtls_mpi_write_binary(&impl->Q.X, bytes, size_t(len));
    PLAT_ASSERT(!ret);
    std::reverse(bytes, bytes + len);
    out.writeU8(static_cast<uint8_t>(len));
    out.writeBytes(bytes, len);
    return;
  }
  uint8_t point[133];
  size_t len = 0;
  int ret = mbedtls_ecp_point_write_binary(&impl->grp, &impl->Q, MBEDTLS_ECP_PF_UNCOMPRESSED,
                                           &len, point, sizeof(point));
  PLAT_ASSERT(!ret && len <= 256);
  out.writeBytes(PublicMarker, 4);
  out.writeU8(static_cast<uint8_t>(len));
  out.writeBytes(point, static_cast<int>(len));
}

// Writes the bare uncompressed point, with no marker or length byte. The assertion refuses
// Montgomery curves.
void EcKey::writePublicPoint(rdr::OutStream& out) const {
  PLAT_ASSERT(impl->curve != Curve25519 && impl->curve != Curve448);
  uint8_t point[133];
  size_t len = 0;
  int ret = mbedtls_ecp_point_write_binary(&impl->grp, &impl->Q, MBEDTLS_ECP_PF_UNCOMPRESSED,
                                           &len, point, sizeof(point));
  PLAT_ASSERT(!ret && len <= 256);
  out.writeBytes(point, static_cast<int>(len));
}

// Reads a 16-bit count below 67 and that many big-endian bytes as d. It then checks d against the
// group and recomputes Q = d·G, so afterwards the key has both parts.
bool EcKey::readPrivate(rdr::InStream& in) {
  clear();
  int len = in.readU16();
  if (len >= 67)
    throw plat::Exception("Invalid private key");
  uint8_t bytes[67];
  const uint8_t* p = in.readBytes(bytes, len);
  int rc = mbedtls_mpi_read_binary(&impl->d, p, size_t(len));
  // bytes is filled only when readBytes copied into it, so it is wiped only in that case.
  if (p == bytes)
    plat::secureZero(bytes, sizeof(bytes));
  if (rc == 0)
    rc = mbedtls_ecp_check_privkey(&impl->grp, &impl->d);
  if (rc == 0)
    rc = mbedtls_ecp_mul(&impl->grp, &impl->Q, &impl->d, &impl->grp.G, mbedTlsRandom, nullptr);
  if (rc != 0) {
    clear();
    throw MbedTlsException("Invalid private key", rc);
  }
  in.setCheckpoint();
  return true;
}

// Writes d in its minimal byte count, preceded by a 16-bit count and with no padding, the form
// readPrivate reads. The stack copy is wiped after the write.
void EcKey::writePrivate(rdr::OutStream& out) const {
  size_t len = mbedtls_mpi_size(&impl->d);
  uint8_t bytes[67];
  PLAT_ASSERT(len < sizeof(bytes));
  int ret = mbedtls_mpi_write_binary(&impl->d, bytes, len);
  PLAT_ASSERT(!ret);
  out.writeU16(static_cast<uint16_t>(len));
  out.writeBytes(bytes, static_cast<int>(len));
  plat::secureZero(bytes, sizeof(bytes));
}

// Copies only Q into pubKey, whose curve must match. pubKey's d stays zero after its clear().
void EcKey::getPublicKey(EcKey& pubKey) const {
  if (pubKey.impl->curve != impl->curve)
    throw PLAT_ASSERTION("pubKey->impl->curve == impl->curve");
  pubKey.clear();
  int rc = mbedtls_ecp_copy(&pubKey.impl->Q, &impl->Q);
  if (rc != 0)
    throw MbedTlsException("mbedtls_ecp_copy", rc);
}

// Montgomery curves only. The shared value is written in keyBytes() bytes into out, which is made
// secure before it is sized, and then reversed to the little-endian order that writePublic uses.
void EcKey::computeSharedSecret(plat::MBuf<unsigned char>& out, const EcKey& peerKey) const {
  PLAT_ASSERT_THROW(peerKey.impl->curve == impl->curve);
  if (!isMontgomery())
    notSupported();
  Mpi z;
  int rc = mbedtls_ecdh_compute_shared(&impl->grp, &z.n, &peerKey.impl->Q, &impl->d,
                                       mbedTlsRandom, nullptr);
  if (rc != 0)
    throw MbedTlsException("Error generating secret key", rc);
  int len = keyBytes();
  out.setSecure(true);
  out.assign(nullptr, 0, len);
  rc = mbedtls_mpi_write_binary(&z.n, out.data(), size_t(len));
  if (rc != 0)
    throw MbedTlsException("Error generating secret key", rc);
  std::reverse(out.data(), out.data() + len);
}

// Weierstrass curves only. Signs the digest of data deterministically with d and writes a 16-bit
// count, then r and s, each padded to the larger of their two sizes. For example, r of 31 bytes
// and s of 32 give n = 32 and count 64, with one leading zero byte on r.
void EcKey::sign(rdr::OutStream& out, ByteView data, int digestBits) const {
  if (isMontgomery())
    notSupported();
  unsigned char hash[64];
  int hashLen = digest(data, digestBits, hash);
  Mpi r, s;
  int rc = mbedtls_ecdsa_sign_det_ext(&impl->grp, &r.n, &s.n, &impl->d, hash, size_t(hashLen),
                                      MBEDTLS_MD_SHA256, nullptr, nullptr);
  if (rc != 0)
    throw MbedTlsException("mbedtls_ecdsa_sign_det", rc);
  size_t n = std::max(mbedtls_mpi_size(&r.n), mbedtls_mpi_size(&s.n));
  uint8_t bytes[2 * 66];
  PLAT_ASSERT(n <= 66);
  int ret = mbedtls_mpi_write_binary(&r.n, bytes, n);
  if (ret == 0)
    ret = mbedtls_mpi_write_binary(&s.n, bytes + n, n);
  PLAT_ASSERT(!ret);
  out.writeU16(static_cast<uint16_t>(2 * n));
  out.writeBytes(bytes, static_cast<int>(2 * n));
}

// Reads the form that sign writes: an even, non-zero count whose half is at most the byte size of
// the group order (nbits 256 gives 32). It splits the bytes into r and s and checks them against Q
// and the digest of data. A bad signature throws instead of returning false.
bool EcKey::verify(rdr::InStream& in, ByteView data, int digestBits) const {
  if (isMontgomery())
    notSupported();
  int len = in.readU16();
  int orderBytes = static_cast<int>((impl->grp.nbits + 7) / 8);
  if (len == 0 || len % 2 != 0 || len / 2 > orderBytes)
    throw plat::Exception("Invalid signature length");
  int half = len / 2;
  uint8_t bytes[2 * 66];
  const uint8_t* p = in.readBytes(bytes, len);
  Mpi r, s;
  int rc = mbedtls_mpi_read_binary(&r.n, p, size_t(half));
  if (rc == 0)
    rc = mbedtls_mpi_read_binary(&s.n, p + half, size_t(half));
  unsigned char hash[64];
  int hashLen = digest(data, digestBits, hash);
  if (rc == 0)
    rc = mbedtls_ecdsa_verify(&impl->grp, hash, size_t(hashLen), &impl->Q, &r.n, &s.n);
  if (rc != 0)
    throw MbedTlsException("Invalid signature", rc);
  in.setCheckpoint();
  return true;
}

}  // namespace crypto
