// The X.509 certificate parsed by mbedTLS: fills the SslCertificate fields
// and keeps the mbedTLS structure for the TLS engine and the trust manager.
// Also the X.509 helpers they share (names as text, times as ticks, the raw
// fields of an mbedTLS certificate): every field of mbedtls_x509_crt is
// read in MbedTlsCertificate.cpp only.
#pragma once

#include <mbedtls/x509_crt.h>

#include <string>

#include "tqcore/libs/ssl/SslCertificate.h"

namespace ssl {

class MbedTlsCertificate : public SslCertificate {
public:
  // Parses DER bytes; failures throw SslException code 0 with mbedTLS's text.
  MbedTlsCertificate(int length, const uint8_t* der);
  // A copy of another parsed certificate (its DER parsed again).
  explicit MbedTlsCertificate(const mbedtls_x509_crt& other);
  ~MbedTlsCertificate() override;
  MbedTlsCertificate(const MbedTlsCertificate&) = delete;
  MbedTlsCertificate& operator=(const MbedTlsCertificate&) = delete;

  std::unique_ptr<crypto::RsaPublicKey> getRsaPublicKey() const override;
  // The curve must be secp224r1 to secp521r1, else plat::Exception "Unsupported curve".
  std::unique_ptr<crypto::EcKey> getEcPublicKey() const override;
  void checkValidity() const override;
  // The http, https, ldap and ldaps addresses of the CRL distribution
  // points. Points that cannot be used (relative names, reasons, an issuer
  // of their own) leave none: SslException code 10 with the causes.
  std::vector<std::string> getCrlUrls() const override;
  // The http and https addresses of OCSP responders.
  std::vector<std::string> getOcspUrls() const override;

  mbedtls_x509_crt& crt() { return crt_; }
  const mbedtls_x509_crt& crt() const { return crt_; }

private:
  void parse(int length, const uint8_t* der);
  void fillFields();

  mbedtls_x509_crt crt_;
};

// A distinguished name as text: components from last to first, "," between
// relative names and "+" inside one, "CN=value" with RFC 4514 escaping;
// values that are not text are written "#" and hex. Null gives "". A value
// with bad UTF-8 throws plat::Exception "bad UTF-8 in certificate".
std::string x509NameToText(const mbedtls_x509_name* name);
// The time as 100-ns ticks since 1601; false for a date that does not exist.
bool x509TimeToTicks(const mbedtls_x509_time& time, int64_t& ticks);

// The raw fields of a chain entry, for the trust manager.
bool x509IsEmpty(const mbedtls_x509_crt* crt);
const mbedtls_x509_crt* x509Next(const mbedtls_x509_crt* crt);
crypto::ByteView x509Der(const mbedtls_x509_crt& crt);
crypto::ByteView x509RawSubject(const mbedtls_x509_crt& crt);
crypto::ByteView x509RawIssuer(const mbedtls_x509_crt& crt);
const mbedtls_x509_time& x509ValidFrom(const mbedtls_x509_crt& crt);
const mbedtls_x509_time& x509ValidTo(const mbedtls_x509_crt& crt);
// Links next behind crt (a chain built of shallow copies).
void x509Link(mbedtls_x509_crt& crt, mbedtls_x509_crt* next);
// Byte-for-byte equality of two views.
bool sameBytes(crypto::ByteView a, crypto::ByteView b);

}  // namespace ssl
