// The store of trusted certificates and the verification of certificate
// chains against it. The TLS engine verifies the server's chain with it
// during the handshake; other callers verify a chain at a given time.
#pragma once

#include <cstdint>
#include <memory>

#include "tqcore/libs/ssl/SslCertificate.h"

namespace ssl {

// Finds a certificate by its raw encoded subject name.
class SslCertificateLookup {
public:
  virtual ~SslCertificateLookup() = default;
  // The certificate whose subject is these bytes, or empty.
  virtual SslCertificateRef lookup(int length, const uint8_t* subject) = 0;
};

class SslTrustManager : public SslCertificateLookup {
public:
  // Trusts cert from now on. A manager over the system store refuses
  // (a thrown plat::AssertionFail "!immutable"); an expired or not yet
  // valid certificate throws SslException 2 or 1; one already stored throws
  // plat::Exception "Attempted to add duplicate certificate to store".
  virtual void addCertificate(const SslCertificate& cert) = 0;
  // Verifies leaf at time (100-ns ticks since 1601), building the path from
  // the certificates of others in any order. Returns the verified chain:
  // leaf, intermediates, the trust anchor. Failures throw SslException
  // codes 0-7.
  virtual SslCertificateChain verify(const SslCertificateRef& leaf,
                                     const SslCertificateChain& others, int64_t time) = 0;

  // Trusts only what is added later.
  static std::unique_ptr<SslTrustManager> create();
  // Trusts the system's root certificates, fetched as needed.
  static std::unique_ptr<SslTrustManager> createSystem();
  // Trusts what lookup finds, fetched as needed.
  static std::unique_ptr<SslTrustManager> createWithLookup(std::unique_ptr<SslCertificateLookup> lookup);
};

}  // namespace ssl
