// The TLS factories of the HTTP client: ssl::CustomSslFactory trusts only
// the certificates given to it (the setup application gives it the content
// of "cacerts.pem"); ssl::SystemSslFactory trusts the system's root
// certificates. Both verify every server with the public-HTTPS verifier
// unless a custom factory is given another one. A factory must outlive the
// connectors it makes.
#pragma once

#include <memory>

#include "tqcore/base/http/native/NativeHttpSslFactory.h"
#include "tqcore/libs/ssl/SslCertificate.h"

namespace http {
class NativeHttpClient;
}

namespace ssl {

class SslTrustManager;
class SslVerifier;

class CustomSslFactory : public http::NativeHttpSslFactory {
public:
  // verifier (not owned; null: the process-wide public-HTTPS verifier).
  explicit CustomSslFactory(SslVerifier* verifier = nullptr);
  ~CustomSslFactory() override;

  // Trusts every certificate of the PEM text (length negative: up to the
  // NUL); damaged blocks are skipped. Without any certificate throws
  // plat::Exception "No certificates found in PEM file". With
  // ignoreAddErrors a certificate the trust manager refuses (a duplicate)
  // is skipped; without it the refusal passes on and those added before
  // stay trusted.
  void addTrustedPem(const char* pem, int length, bool ignoreAddErrors);
  void addCertificates(const SslCertificateChain& chain, bool ignoreAddErrors);

  io::IoConnector* makeConnector(io::IoConnector* inner, const char* endpoint) override;

  SslTrustManager* trustManager() { return trustManager_.get(); }

private:
  std::unique_ptr<SslTrustManager> trustManager_;
  SslVerifier* verifier_;
};

class SystemSslFactory : public http::NativeHttpSslFactory {
public:
  SystemSslFactory();
  ~SystemSslFactory() override;

  io::IoConnector* makeConnector(io::IoConnector* inner, const char* endpoint) override;

private:
  std::unique_ptr<SslTrustManager> trustManager_;
};

// A new HTTP client that owns a new SystemSslFactory.
http::NativeHttpClient* createSystemHttpClient();

}  // namespace ssl
