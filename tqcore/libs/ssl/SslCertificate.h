// The certificate type of the TLS layer and of the hosted services: the
// fields every user reads (names, alternative names, key usage, validity),
// the shared handle and the chain (leaf first), and the operations on them.
// The parser behind it is MbedTlsCertificate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tqcore/base/crypto/RsaKey.h"
#include "tqcore/base/plat/Exception.h"

namespace crypto {
class EcKey;
}

namespace ssl {

class SslCertificate;
// Certificates are shared; the last handle deletes the certificate.
typedef std::shared_ptr<SslCertificate> SslCertificateRef;
// Leaf first, then the intermediates, the certificate nearest the root last.
typedef std::vector<SslCertificateRef> SslCertificateChain;

class SslCertificate {
public:
  enum KeyKind { KeyRsa = 0, KeyEc = 1, KeyOther = 2 };
  enum AltNameType { AltDns = 0, AltIp = 1, AltEmail = 2, AltOther = 3 };

  // One attribute of a distinguished name: dotted OID and value text (empty
  // when the value is not a text).
  struct NameAttribute {
    std::string oid;
    std::string value;
  };
  // One subject alternative name; for AltOther, second is the type OID.
  struct AltName {
    int type;
    std::string value;
    std::string second;
  };

  virtual ~SslCertificate() = default;

  // The certificate's public key; a key of another kind throws
  // plat::Exception "Certificate public key is not an RSA key" / "... an ECDSA key".
  virtual std::unique_ptr<crypto::RsaPublicKey> getRsaPublicKey() const = 0;
  virtual std::unique_ptr<crypto::EcKey> getEcPublicKey() const = 0;
  // Throws SslException code 2 when expired, 1 when not yet valid.
  virtual void checkValidity() const = 0;
  // The CRL and OCSP addresses the certificate names (see MbedTlsCertificate).
  virtual std::vector<std::string> getCrlUrls() const = 0;
  virtual std::vector<std::string> getOcspUrls() const = 0;

  // The certificate of the first CERTIFICATE block of a NUL-terminated PEM
  // text (text before the block is ignored); failures throw SslException 0.
  static std::unique_ptr<SslCertificate> create(const char* pem);
  static std::unique_ptr<SslCertificate> createFromDer(int length, const uint8_t* der);
  // Every certificate of the first length bytes of text, in order; blocks
  // that do not parse are skipped.
  static SslCertificateChain parsePemChain(const char* text, int length);

  // The value of the first attribute with oid, or null.
  static const char* getNameValue(const std::vector<NameAttribute>& attrs, const char* oid);
  // The values of every attribute with oid, in order.
  static std::vector<std::string> getNameValues(const std::vector<NameAttribute>& attrs,
                                                const char* oid);
  // The text a certificate is shown by: the common name, else the unit, the
  // organisation, the e-mail attribute, an e-mail alternative name (when
  // altNames is given), the first attribute; else "".
  static std::string displayName(const std::vector<NameAttribute>& subject,
                                 const std::vector<AltName>* altNames);

  // SHA-1 of the DER encoding in 40 lower-case hexadecimal digits.
  std::string fingerprint() const;
  // Raw subject and raw issuer are the same bytes.
  bool isSelfIssued() const;
  bool hasExtendedKeyUsage(const char* oid) const;
  // True when every oid is listed (also for an empty list).
  bool hasAllExtendedKeyUsages(const std::vector<std::string>& oids) const;

  KeyKind keyKind() const { return keyKind_; }
  crypto::ByteView der() const { return der_; }
  const std::string& issuerText() const { return issuerText_; }
  const std::string& subjectText() const { return subjectText_; }
  crypto::ByteView rawIssuer() const { return rawIssuer_; }
  crypto::ByteView rawSubject() const { return rawSubject_; }
  crypto::ByteView serial() const { return serial_; }
  crypto::ByteView publicKeyBytes() const { return publicKey_; }
  const std::vector<NameAttribute>& issuerAttributes() const { return issuerAttrs_; }
  const std::vector<NameAttribute>& subjectAttributes() const { return subjectAttrs_; }
  const std::vector<AltName>& altNames() const { return altNames_; }
  // 100-ns ticks since 1601-01-01 UTC.
  int64_t notBefore() const { return notBefore_; }
  int64_t notAfter() const { return notAfter_; }
  bool hasKeyUsage() const { return hasKeyUsage_; }
  // Bit n is bit n of the KeyUsage bit string (digitalSignature = bit 0).
  uint16_t keyUsage() const { return keyUsage_; }
  bool hasExtKeyUsage() const { return hasExtKeyUsage_; }
  const std::vector<std::string>& extKeyUsage() const { return extKeyUsage_; }

protected:
  SslCertificate() = default;

  KeyKind keyKind_ = KeyOther;
  crypto::ByteView der_{nullptr, 0};
  std::string issuerText_;
  std::string subjectText_;
  crypto::ByteView rawIssuer_{nullptr, 0};
  crypto::ByteView rawSubject_{nullptr, 0};
  crypto::ByteView serial_{nullptr, 0};
  crypto::ByteView publicKey_{nullptr, 0};
  std::vector<NameAttribute> issuerAttrs_;
  std::vector<NameAttribute> subjectAttrs_;
  std::vector<AltName> altNames_;
  int64_t notBefore_ = -1;
  int64_t notAfter_ = -1;
  uint16_t keyUsage_ = 0;
  bool hasKeyUsage_ = false;
  bool hasExtKeyUsage_ = false;
  std::vector<std::string> extKeyUsage_;
};

}  // namespace ssl
