// io::ProxyFetcherConnector: every outgoing HTTP connection starts here. It
// asks a proxy-settings fetcher which proxy applies and then connects
// directly (io::TcpConnector), through a SOCKS5 proxy (io::Socks5Connector)
// or through an HTTP proxy (the HTTP client's CONNECT connector, registered
// with setHttpConnectFactory). Logs on "ProxyFetcherConnector".
#pragma once

#include <memory>

#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/ProxyFetcher.h"
#include "tqcore/base/plat/String.h"

namespace io {

class ProxyTcpConnector;

// What a fetched proxy entry asks for.
struct ProxySelection {
  enum Type { Direct, Http, Socks5, Unknown };
  Type type = Direct;
  plat::String scheme;     // lower case; empty for direct
  plat::String endpoint;   // the entry's host and port as written
  plat::String proxyName;  // "host:port", the scheme's default port applied
  plat::String user;       // the entry's, else the credentials'
  plat::SecureString password;
};

// Reads a proxy entry ("socks5://user:pw@host:1080", "http://host",
// "direct://" or empty) with the credentials that came with it. Throws
// io::EndpointInvalid for malformed text.
void parseProxyEntry(const char* proxy, const ProxyCredentials& credentials,
                     ProxySelection& out);

class ProxyFetcherConnector : public IoConnectorBase, public ProxyFetcherCallback, public IoConnected {
public:
  // Makes the HTTP CONNECT connector to proxyName ("host:port") for the
  // target; registered by the HTTP client's layer, which sits above this
  // one.
  typedef ProxyTcpConnector* (*HttpConnectFactory)(const char* targetHost, int targetPort,
                                                   const char* proxyName,
                                                   ProxyPasswdPrompt* prompt);
  static void setHttpConnectFactory(HttpConnectFactory factory);

  // targetHost is copied; fetcher is owned.
  ProxyFetcherConnector(const char* targetHost, int targetPort, ProxyFetcher* fetcher);
  ~ProxyFetcherConnector() override;

  // Before the connection: "Direct TCP via proxy settings"
  // ("io_proxy_connection_desc" when localized); then the method of the
  // connector that made it.
  plat::String getMethod(bool localized = false) override;
  // Asks the fetcher.
  void startConnect() override;
  // Deletes the fetcher and the inner connector.
  void cancel() override;

  void proxiesFetched(ProxyFetcher* fetcher, const char* proxy,
                      const ProxyCredentials& credentials) override;
  void proxyFetchFailed(ProxyFetcher* fetcher, const plat::Exception& error) override;
  void ioConnected(IoConnector& connector, Io* io) override;
  void ioConnectFailed(IoConnector& connector, const plat::Exception& error) override;

  // The connector chosen for the proxy, while there is one.
  IoConnector* inner() const { return inner_.get(); }

private:
  IoConnector* makeInner(const char* proxy, const ProxyCredentials& credentials);

  plat::String targetHost_;
  int targetPort_;
  std::unique_ptr<ProxyFetcher> fetcher_;
  std::unique_ptr<IoConnector> inner_;
  bool connected_ = false;
};

}  // namespace io
