/*
 * Builds the TLS connectors and the shared HTTP client used for hosted requests. Each time a
 * connector is made, HostedSslFactory reads the client certificate and key from the shared
 * HostedConfig and wraps the plain connector in an ssl::SslConnector. HostedClient creates the
 * HTTP client on that factory and then the bootstrap client, which is handed this client. It tears
 * them down in the opposite order.
 */
#include "libs/hosted/HostedClient.h"

#include <string>

#include "libs/hosted/HostedBootstrapClient.h"
#include "libs/hosted/HostedConfig.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/libs/ssl/SslCertificate.h"
#include "tqcore/libs/ssl/SslConnector.h"
#include "tqcore/libs/ssl/SslEngine.h"
#include "tqcore/libs/ssl/SslPrivateKey.h"
#include "tqcore/libs/ssl/SslVerifier.h"

namespace hosted {

namespace {

plat::LogSrc vlog("HostedRequest");

// The bytes as a NUL-terminated text in a buffer that is wiped when freed.
plat::MBuf<char> secureText(const plat::MBuf<unsigned char>& bytes) {
  // A secure buffer, so the key text is wiped when it is freed.
  plat::MBuf<char> text(true);
  // Reserves one byte more than the data, for the terminator written next.
  text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.length(), bytes.length() + 1);
  text.data()[bytes.length()] = 0;
  return text;
}

}  // namespace

HostedSslFactory::HostedSslFactory(const plat::LinkedPtr<HostedConfig>& config) : config_(config) {}

HostedSslFactory::~HostedSslFactory() {}

io::IoConnector* HostedSslFactory::makeConnector(io::IoConnector* inner, const char* endpoint) {
  // Holds inner until the connector takes it, so inner is freed if parsing the certificate throws.
  std::unique_ptr<io::IoConnector> owned(inner);
  std::unique_ptr<ssl::SslClientCertificate> clientCert;
  const HostedConfig& config = *config_;
  if (config.clientCertificate().length() > 0 && config.clientKey().length() > 0) {
    plat::MBuf<char> pem = secureText(config.clientCertificate());
    plat::MBuf<char> keyText = secureText(config.clientKey());
    ssl::SslCertificateRef certificate(ssl::SslCertificate::create(pem.data()));
    // No password is passed, so a protected key comes back null.
    std::shared_ptr<ssl::SslPrivateKey> key(ssl::SslPrivateKey::create(keyText.data(), nullptr));
    if (key)
      clientCert.reset(new ssl::SslClientCertificate{certificate, key});
    else
      vlog.error("The client key needs a password: no client certificate");
  }
  return new ssl::SslConnector(owned.release(), &ssl::SslPublicHttpsVerifier::instance(),
                               &config.vendorConfig().trustManager(), endpoint,
                               std::move(clientCert));
}

HostedClient::HostedClient(const plat::LinkedPtr<HostedConfig>& config,
                           HostedFormatCallback* formatCallback)
    : config_(config),
      httpClient_(new http::NativeHttpClient(new HostedSslFactory(config))),
      formatCallback_(formatCallback) {
  bootstrapClient_.reset(new HostedBootstrapClient(this, config_.get()));
}

HostedClient::~HostedClient() {
  // The bootstrap client goes before the HTTP client that its requests run on.
  bootstrapClient_.reset();
  httpClient_.reset();
}

}  // namespace hosted
