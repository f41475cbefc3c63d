// The holder of what every hosted request shares: hosted::HostedClient owns
// the HTTP client on a HostedSslFactory (which trusts the vendor
// certificates of the hosted configuration and presents its client
// certificate) and the bootstrap client, and names the format callback of
// the request dump. The caps client and the bootstrap code take it.
#pragma once

#include <memory>

#include "tqcore/base/http/native/NativeHttpSslFactory.h"
#include "tqcore/base/plat/LinkedPtr.h"

namespace http {
class NativeHttpClient;
}

namespace hosted {

class BootstrapClient;
class HostedConfig;
class HostedFormatCallback;

// TLS to the hosted service: the vendor configuration's trust manager, the
// public-HTTPS verifier (host name, then key usage) and, when the hosted
// configuration has both, its client certificate and key (a key that needs
// a password, or cannot be read, gives no client certificate).
class HostedSslFactory : public http::NativeHttpSslFactory {
public:
  explicit HostedSslFactory(const plat::LinkedPtr<HostedConfig>& config);
  ~HostedSslFactory() override;
  // A certificate that does not parse throws ssl::SslException, which fails
  // the request.
  io::IoConnector* makeConnector(io::IoConnector* inner, const char* endpoint) override;

private:
  plat::LinkedPtr<HostedConfig> config_;
};

class HostedClient {
public:
  // Shares config; formatCallback (not owned, may be null) formats bodies
  // for the request dump.
  HostedClient(const plat::LinkedPtr<HostedConfig>& config, HostedFormatCallback* formatCallback);
  // Every request of the client must be gone; the bootstrap client's own
  // requests are aborted.
  ~HostedClient();
  HostedClient(const HostedClient&) = delete;
  HostedClient& operator=(const HostedClient&) = delete;

  http::NativeHttpClient& httpClient() { return *httpClient_; }
  // Fetches bootstrap configurations over this client's hosted requests.
  BootstrapClient& bootstrapClient() { return *bootstrapClient_; }
  HostedFormatCallback* formatCallback() const { return formatCallback_; }
  HostedConfig& config() const { return *config_; }
  const plat::LinkedPtr<HostedConfig>& configHandle() const { return config_; }

private:
  plat::LinkedPtr<HostedConfig> config_;
  std::unique_ptr<http::NativeHttpClient> httpClient_;
  std::unique_ptr<BootstrapClient> bootstrapClient_;
  HostedFormatCallback* formatCallback_;
};

}  // namespace hosted
