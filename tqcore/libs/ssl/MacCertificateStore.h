// The certificate lookup over the system's trusted root certificates, as
// the system trust manager asks it for the issuer of a chain it cannot
// anchor. On this platform the roots are the PEM bundle of the system's CA
// certificates; subjects match as the system's certificate store matches
// them (PrintableString values compared without regard to letter case).
#pragma once

#include <string>

#include "tqcore/libs/ssl/SslTrustManager.h"

namespace ssl {

class MacCertificateStore : public SslCertificateLookup {
public:
  static const char* const DefaultBundle;  // "/etc/ssl/certs/ca-certificates.crt"

  explicit MacCertificateStore(const char* bundle = DefaultBundle);

  // The root whose subject is these bytes, or empty. Nothing is thrown: a
  // missing root or a malformed subject logs "Certificate lookup failed: %s"
  // (level 30, log source "MacCertificateStore").
  SslCertificateRef lookup(int length, const uint8_t* subject) override;

private:
  std::string bundle_;
};

// The subject bytes with every PrintableString value in upper case, as the
// system store compares subjects; throws plat::Exception "invalid ASN.1"
// for bytes that are not a well-formed name.
std::string normaliseSubject(int length, const uint8_t* subject);

}  // namespace ssl
