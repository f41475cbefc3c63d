// The private key of a TLS client certificate: parsed from PEM or DER text
// (optionally password-protected) and handed on as an RSA or EC key of the
// crypto layer. MbedTlsPrivateKey is the one implementation; the TLS engine
// gives its mbedTLS context to mbedTLS for client authentication.
#pragma once

#include <memory>

#include <mbedtls/pk.h>

namespace crypto {
class EcKey;
class RsaPrivateKey;
}  // namespace crypto

namespace ssl {

class SslPrivateKey {
public:
  enum Kind { Rsa = 0, Ec = 1, Other = 2 };

  virtual ~SslPrivateKey() = default;
  Kind kind() const { return kind_; }

  // A new RSA key; another kind throws plat::Exception "Private key is not an RSA key".
  virtual std::unique_ptr<crypto::RsaPrivateKey> getRsaPrivateKey() const = 0;
  // A new EC key; another kind throws plat::Exception "Private key is not an
  // ECDSA key", a curve other than secp224r1..secp521r1 "Unsupported curve".
  virtual std::unique_ptr<crypto::EcKey> getEcPrivateKey() const = 0;

  // The key of text (NUL-terminated) with password (null: none). A missing
  // or wrong password gives null, so that the caller can ask for one; any
  // other failure throws SslException code 17.
  static std::unique_ptr<SslPrivateKey> create(const char* text, const char* password);

protected:
  Kind kind_ = Other;
};

class MbedTlsPrivateKey : public SslPrivateKey {
public:
  // Parses text; failures throw SslException code 17 with mbedTLS's text,
  // with the type name "BadPassword" for a missing or wrong password.
  MbedTlsPrivateKey(const char* text, const char* password);
  ~MbedTlsPrivateKey() override;
  MbedTlsPrivateKey(const MbedTlsPrivateKey&) = delete;
  MbedTlsPrivateKey& operator=(const MbedTlsPrivateKey&) = delete;

  std::unique_ptr<crypto::RsaPrivateKey> getRsaPrivateKey() const override;
  std::unique_ptr<crypto::EcKey> getEcPrivateKey() const override;

  // The parsed key, for mbedtls_ssl_conf_own_cert.
  mbedtls_pk_context& context() { return pk_; }

private:
  mbedtls_pk_context pk_;
};

}  // namespace ssl
