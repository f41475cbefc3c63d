// io::ProxyFetcherSync: a proxy fetcher that knows its answer at once (a
// fixed proxy URI and credentials) and gives it inside fetch. The proxy
// settings make one from a settings text, and the system settings for a
// direct connection or a configured SOCKS or HTTP proxy.
#pragma once

#include "tqcore/base/io/ProxyFetcher.h"
#include "tqcore/base/plat/String.h"

namespace io {

class ProxyFetcherSync : public ProxyFetcher {
public:
  // The fetcher for a proxy setting: "direct://" for a text without a
  // scheme (empty, or a bare "host:port"), else the whole text. A text
  // that is no URI throws io::EndpointInvalid.
  static ProxyFetcherSync* fromSettingsText(const char* text, const ProxyCredentials& credentials);
  // "direct://", no credentials.
  static ProxyFetcherSync* direct();
  // "socks://host:port" of hostPort (default port 1080); throws
  // io::EndpointInvalid. socks("[::1]:99") answers "socks://[::1]:99".
  static ProxyFetcherSync* socks(const char* hostPort, const ProxyCredentials& credentials);
  // "http://host:port" of hostPort (default port 80).
  static ProxyFetcherSync* httpConnect(const char* hostPort, const ProxyCredentials& credentials);

  // Answers proxiesFetched with copies of the URI and credentials at once;
  // the callback may delete this fetcher.
  void fetch(ProxyFetcherCallback* callback) override;

  const char* uri() const { return uri_.str(); }

private:
  ProxyFetcherSync(const char* uri, const ProxyCredentials& credentials);

  plat::String uri_;
  ProxyCredentials credentials_;
};

// A copy of credentials (the password is copied into a zeroising string).
void copyCredentials(ProxyCredentials& to, const ProxyCredentials& from);

}  // namespace io
