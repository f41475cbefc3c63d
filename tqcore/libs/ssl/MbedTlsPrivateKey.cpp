/*
 * Parses a private key with mbedTLS and records whether it is RSA or EC. It then exports the
 * private values into the fixed byte forms that crypto::RsaPrivateKey and crypto::EcKey load with
 * readPrivate. The parsed context lives as long as the object. SslPrivateKey::create turns a
 * missing or wrong password into a null key instead of an exception.
 */
#include <cstring>
#include <mbedtls/ecp.h>
#include <mbedtls/rsa.h>

#include "tqcore/base/crypto/BigNum.h"
#include "tqcore/base/crypto/EcKey.h"
#include "tqcore/base/crypto/MbedTlsException.h"
#include "tqcore/base/crypto/Mpi.h"
#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/libs/ssl/SslException.h"
#include "tqcore/libs/ssl/SslPrivateKey.h"

namespace ssl {

namespace {

using crypto::Mpi;

// mbedTLS's description of code, without a context text.
plat::String mbedTlsText(int code) {
  return plat::String(crypto::MbedTlsException("", code).str());
}

bool isSupportedCurve(mbedtls_ecp_group_id id) {
  return id == MBEDTLS_ECP_DP_SECP224R1 || id == MBEDTLS_ECP_DP_SECP256R1 ||
         id == MBEDTLS_ECP_DP_SECP384R1 || id == MBEDTLS_ECP_DP_SECP521R1;
}

}  // namespace

std::unique_ptr<SslPrivateKey> SslPrivateKey::create(const char* text, const char* password) {
  try {
    return std::unique_ptr<SslPrivateKey>(new MbedTlsPrivateKey(text, password));
  } catch (const plat::Exception& e) {
    // Only the password failures the constructor raises with SslException::badPassword become a
    // null result, so a caller can ask for the password again; every other parse error propagates.
    if (strcmp(e.typeName(), "BadPassword") == 0)
      return nullptr;
    throw;
  }
}

MbedTlsPrivateKey::MbedTlsPrivateKey(const char* text, const char* password) {
  mbedtls_pk_init(&pk_);
  // mbedTLS requires the length of PEM input to include the terminating null, hence strlen + 1;
  // password is passed with length 0 when absent.
  int rc = mbedtls_pk_parse_key(
      &pk_, reinterpret_cast<const unsigned char*>(text), strlen(text) + 1,
      reinterpret_cast<const unsigned char*>(password), password ? strlen(password) : 0);
  if (rc != 0) {
    // The destructor will not run for a constructor that throws, so the context is freed here
    // before the exception leaves.
    mbedtls_pk_free(&pk_);
    plat::String detail = mbedTlsText(rc);
    if (rc == MBEDTLS_ERR_PK_PASSWORD_REQUIRED || rc == MBEDTLS_ERR_PK_PASSWORD_MISMATCH)
      throw SslException::badPassword(detail.str());
    throw SslException(SslException::InvalidKey, detail.str());
  }
  mbedtls_pk_type_t type = mbedtls_pk_get_type(&pk_);
  if (type == MBEDTLS_PK_RSA)
    kind_ = Rsa;
  else if (type == MBEDTLS_PK_ECKEY || type == MBEDTLS_PK_ECDSA)
    kind_ = Ec;
}

MbedTlsPrivateKey::~MbedTlsPrivateKey() {
  mbedtls_pk_free(&pk_);
}

std::unique_ptr<crypto::RsaPrivateKey> MbedTlsPrivateKey::getRsaPrivateKey() const {
  if (kind_ != Rsa)
    throw plat::Exception("Private key is not an RSA key");
  const mbedtls_rsa_context* rsa = mbedtls_pk_rsa(pk_);
  Mpi N, P, Q, D, E, DP, DQ, QP;
  int rc = mbedtls_rsa_export(rsa, &N.n, &P.n, &Q.n, &D.n, &E.n);
  if (rc == 0)
    rc = mbedtls_rsa_export_crt(rsa, &DP.n, &DQ.n, &QP.n);
  if (rc != 0)
    throw crypto::MbedTlsException("mbedtls_rsa_export", rc);
  int bits = int(mbedtls_mpi_bitlen(&N.n));
  // B is the modulus length in bytes and b the length of each half-size value; for 2048 bits, B =
  // 256 and b = (1024 + 7) / 8 = 128, giving 4 + 768 + 640 = 1412 bytes.
  int B = (bits + 7) / 8;
  int b = ((bits + 1) / 2 + 7) / 8;
  // Sized up front: a growing stream would free unwiped copies of the key.
  rdr::MemOutStream out(4 + 3 * B + 5 * b);
  // The form readPrivate reads: the bit count, then N, E and D each padded to B bytes, then P, Q,
  // DP, DQ and QP each padded to b bytes.
  out.writeU32(uint32_t(bits));
  for (Mpi* x : {&N, &E, &D})
    crypto::bigNumWriteF(out, x->n, B);
  for (Mpi* x : {&P, &Q, &DP, &DQ, &QP})
    crypto::bigNumWriteF(out, x->n, b);
  plat::MBuf<unsigned char> form(true);
  out.releaseInto(form);
  rdr::MemInStream in(form.data(), form.length());
  std::unique_ptr<crypto::RsaPrivateKey> key(new crypto::RsaPrivateKey);
  key->readPrivate(in);
  return key;
}

std::unique_ptr<crypto::EcKey> MbedTlsPrivateKey::getEcPrivateKey() const {
  if (kind_ != Ec)
    throw plat::Exception("Private key is not an ECDSA key");
  const mbedtls_ecp_keypair* ec = mbedtls_pk_ec(pk_);
  if (!isSupportedCurve(ec->grp.id))
    throw plat::Exception("Unsupported curve");
  // The scalar takes the field size in bytes; secp521r1 gives (521 + 7) / 8 = 66, the size of the
  // buffer below, and the curve check above keeps every other case smaller.
  int len = int((ec->grp.pbits + 7) / 8);
  unsigned char scalar[66];
  int ret = mbedtls_mpi_write_binary(&ec->d, scalar, size_t(len));
  PLAT_ASSERT(!ret);
  rdr::MemOutStream out;
  // The form readPrivate reads: a 16-bit length followed by the big-endian private scalar.
  out.writeU16(uint16_t(len));
  out.writeBytes(scalar, len);
  // The stack copy of the scalar is wiped as soon as it has been copied into the stream.
  plat::secureZero(scalar, sizeof(scalar));
  plat::MBuf<unsigned char> form(true);
  out.releaseInto(form);
  rdr::MemInStream in(form.data(), form.length());
  std::unique_ptr<crypto::EcKey> key(new crypto::EcKey(crypto::EcKey::Curve(ec->grp.id)));
  key->readPrivate(in);
  return key;
}

}  // namespace ssl
