// The checks a TLS connection applies to the server's chain after the trust
// manager accepted it: the leaf must name the host that was asked for, and
// the chain must be usable by a TLS server. One process-wide instance of
// each verifier exists for the whole run.
#pragma once

#include <string>
#include <vector>

#include "tqcore/libs/ssl/SslCertificate.h"

namespace ssl {

class SslVerifier {
public:
  // Returns to accept; throws (SslException) to refuse. chain is leaf
  // first and must not be empty (plat::AssertionFail "chain.size() > 0").
  virtual void verify(const SslCertificateChain& chain, const char* endpoint) = 0;
  virtual ~SslVerifier() {}
};

// The leaf must name the host of the endpoint ("host:port", a bracketed IPv6
// address with a port, or a bare host); refusal is SslException 9.
class SslHostnameVerifier : public SslVerifier {
public:
  void verify(const SslCertificateChain& chain, const char* endpoint) override;

  // An address host matches only an IP alternative name with the same
  // numeric text; a name host matches the DNS alternative names, or the
  // common name (null: none) when there is no DNS alternative name at all.
  static bool matchHost(const char* host, const std::vector<SslCertificate::AltName>& altNames,
                        const char* commonName);
  // Label-wise, case-sensitive match; "*" only as a whole first label and
  // never directly below the top label.
  static bool matchName(const char* host, const char* pattern);

  static SslHostnameVerifier& instance();
};

// The leaf must allow TLS server authentication (extended key usage
// serverAuth, and digitalSignature or keyEncipherment when it restricts its
// key usage); intermediates that restrict their extended key usage must
// list serverAuth. Refusal is SslException 6 with a detail.
class SslPublicUsageVerifier : public SslVerifier {
public:
  void verify(const SslCertificateChain& chain, const char* endpoint) override;

  static SslPublicUsageVerifier& instance();
};

// The host name check, then the usage check: the verifier of every public
// HTTPS connection.
class SslPublicHttpsVerifier : public SslVerifier {
public:
  void verify(const SslCertificateChain& chain, const char* endpoint) override;

  static SslPublicHttpsVerifier& instance();
};

}  // namespace ssl
