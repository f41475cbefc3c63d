/*
 * Implements the verifiers: matching the leaf's names against the endpoint's host, checking that
 * leaf and intermediates allow TLS server use, and a combined verifier running both in that order.
 * Each instance() returns a function-local static, so every caller shares one object; verify keeps
 * no state between calls. Both checks first demand a non-empty chain and read the leaf from its
 * front.
 */
#include "tqcore/libs/ssl/SslVerifier.h"

#include <cstring>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/libs/ssl/SslException.h"

namespace ssl {

namespace {

const char* const ServerAuth = "1.3.6.1.5.5.7.3.1";
const char* const CommonName = "2.5.4.3";
const uint16_t DigitalSignature = 1 << 0;
const uint16_t KeyEncipherment = 1 << 2;

// Labels at every ".", empty ones kept ("a..b" has three).
std::vector<std::string> labels(const char* text) {
  std::vector<std::string> out;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == '.' || *p == 0) {
      out.emplace_back(start, size_t(p - start));
      if (*p == 0)
        break;
      start = p + 1;
    }
  }
  return out;
}

void requireChain(const SslCertificateChain& chain) {
  if (!(chain.size() > 0))
    throw PLAT_ASSERTION("chain.size() > 0");
}

}  // namespace

// Refuses in order: a one-label pattern other than "localhost", a "*" directly above the top
// label, any empty label, any "*" that is not the whole first label, and a differing label count.
// Then labels after the first must match exactly, and a "*" first label matches any non-empty one.
// Example: "a.b.c" vs "*.b.c" has three labels each, "b" and "c" equal, "a" non-empty, so it
// matches; "x.a.b.c" has four and fails.
bool SslHostnameVerifier::matchName(const char* host, const char* pattern) {
  std::vector<std::string> pat = labels(pattern);
  std::vector<std::string> name = labels(host);
  if (pat.size() == 1 && pat[0] != "localhost")
    return false;
  if (pat.size() == 2 && pat[0] == "*")
    return false;
  for (size_t i = 0; i < pat.size(); ++i) {
    if (pat[i].empty())
      return false;
    if (pat[i].find('*') != std::string::npos && (i != 0 || pat[i] != "*"))
      return false;
  }
  if (name.size() != pat.size())
    return false;
  for (size_t i = 1; i < pat.size(); ++i) {
    if (name[i] != pat[i])
      return false;
  }
  if (pat[0] == "*")
    return !name[0].empty();
  return name[0] == pat[0];
}

bool SslHostnameVerifier::matchHost(const char* host,
                                    const std::vector<SslCertificate::AltName>& altNames,
                                    const char* commonName) {
  // A host that parses as a numeric address is compared in its normalized text, so "[0:0::0001]"
  // matches an IP name "::1"; DNS names and the common name are never consulted for it.
  std::string numeric;
  bool isAddress = true;
  try {
    numeric = io::IpInfo::fromNumericHost(host, 0).getNumericHost();
  } catch (const plat::Exception&) {
    isAddress = false;
  }
  if (isAddress) {
    for (const SslCertificate::AltName& alt : altNames) {
      if (alt.type == SslCertificate::AltIp && alt.value == numeric)
        return true;
    }
    return false;
  }
  bool anyDns = false;
  for (const SslCertificate::AltName& alt : altNames) {
    if (alt.type != SslCertificate::AltDns)
      continue;
    anyDns = true;
    if (matchName(host, alt.value.c_str()))
      return true;
  }
  // The common name counts only when no DNS name exists at all; IP or email names do not block it.
  if (!anyDns && commonName)
    return matchName(host, commonName);
  return false;
}

void SslHostnameVerifier::verify(const SslCertificateChain& chain, const char* endpoint) {
  requireChain(chain);
  plat::String host;
  int port = 0;
  // Port defaults to 443 and is not used further; only the host is matched.
  io::parseEndpointName(endpoint, host, &port, 443);
  const SslCertificate& leaf = *chain.front();
  std::vector<std::string> names = SslCertificate::getNameValues(leaf.subjectAttributes(), CommonName);
  // Two or more common names, even equal ones, leave none, so such a leaf without DNS names is
  // refused.
  const char* commonName = names.size() == 1 ? names[0].c_str() : nullptr;
  if (!matchHost(host.str(), leaf.altNames(), commonName))
    throw SslException(SslException::HostMismatch);
}

SslHostnameVerifier& SslHostnameVerifier::instance() {
  static SslHostnameVerifier verifier;
  return verifier;
}

void SslPublicUsageVerifier::verify(const SslCertificateChain& chain, const char*) {
  requireChain(chain);
  const SslCertificate& leaf = *chain.front();
  if (!leaf.hasExtendedKeyUsage(ServerAuth))
    throw SslException(SslException::BadUsage, "missing serverAuth ext usage");
  // Key usage is checked only when the leaf restricts it.
  if (leaf.hasKeyUsage() && (leaf.keyUsage() & (DigitalSignature | KeyEncipherment)) == 0)
    throw SslException(SslException::BadUsage, "missing digitalSignature/keyEncipherment usage");
  // Starts after the leaf and stops before the last certificate, which is taken as the anchor; a
  // two-certificate chain has no intermediate to check.
  for (size_t i = 1; i + 1 < chain.size(); ++i) {
    const SslCertificate& cert = *chain[i];
    if (cert.hasExtKeyUsage() && !cert.hasExtendedKeyUsage(ServerAuth))
      throw SslException(SslException::BadUsage, "missing intermediate serverAuth ext usage");
  }
}

SslPublicUsageVerifier& SslPublicUsageVerifier::instance() {
  static SslPublicUsageVerifier verifier;
  return verifier;
}

void SslPublicHttpsVerifier::verify(const SslCertificateChain& chain, const char* endpoint) {
  // The name check runs first, so a leaf failing both is refused with 9.
  SslHostnameVerifier::instance().verify(chain, endpoint);
  SslPublicUsageVerifier::instance().verify(chain, endpoint);
}

SslPublicHttpsVerifier& SslPublicHttpsVerifier::instance() {
  static SslPublicHttpsVerifier verifier;
  return verifier;
}

}  // namespace ssl
