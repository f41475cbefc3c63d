/*
 * Makes the TLS connectors of the HTTP client. CustomSslFactory owns a trust manager that starts
 * empty and is filled through addTrustedPem and addCertificates; SystemSslFactory owns one over
 * the system store. makeConnector hands each new SslConnector raw pointers to the factory's
 * verifier and trust manager.
 */
#include "tqcore/libs/ssl/http/SslFactories.h"

#include <cstring>

#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/libs/ssl/SslConnector.h"
#include "tqcore/libs/ssl/SslTrustManager.h"
#include "tqcore/libs/ssl/SslVerifier.h"

namespace ssl {

CustomSslFactory::CustomSslFactory(SslVerifier* verifier)
    : trustManager_(SslTrustManager::create()),
      verifier_(verifier ? verifier : &SslPublicHttpsVerifier::instance()) {}

CustomSslFactory::~CustomSslFactory() {}

void CustomSslFactory::addTrustedPem(const char* pem, int length, bool ignoreAddErrors) {
  if (length < 0)
    length = int(strlen(pem));
  SslCertificateChain chain = SslCertificate::parsePemChain(pem, length);
  if (chain.empty())
    throw plat::Exception("No certificates found in PEM file");
  addCertificates(chain, ignoreAddErrors);
}

void CustomSslFactory::addCertificates(const SslCertificateChain& chain, bool ignoreAddErrors) {
  for (const SslCertificateRef& cert : chain) {
    try {
      // Certificates added before a rethrow stay trusted; only plat::Exception is caught here.
      trustManager_->addCertificate(*cert);
    } catch (const plat::Exception&) {
      if (!ignoreAddErrors)
        throw;
    }
  }
}

io::IoConnector* CustomSslFactory::makeConnector(io::IoConnector* inner, const char* endpoint) {
  return new SslConnector(inner, verifier_, trustManager_.get(), endpoint, nullptr);
}

SystemSslFactory::SystemSslFactory() : trustManager_(SslTrustManager::createSystem()) {}

SystemSslFactory::~SystemSslFactory() {}

io::IoConnector* SystemSslFactory::makeConnector(io::IoConnector* inner, const char* endpoint) {
  return new SslConnector(inner, &SslPublicHttpsVerifier::instance(), trustManager_.get(),
                          endpoint, nullptr);
}

http::NativeHttpClient* createSystemHttpClient() {
  return new http::NativeHttpClient(new SystemSslFactory());
}

}  // namespace ssl
