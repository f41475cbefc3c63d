/*
 * Chooses the connector for an outgoing connection. startConnect asks the owned fetcher;
 * proxiesFetched copies the answer, reads it with parseProxyEntry, and makeInner builds one of
 * three connectors: a TcpConnector straight to the target, a Socks5Connector, or whatever the
 * registered HTTP CONNECT factory returns. The inner connector reports back to this object as its
 * IoConnected, and its connection or failure is passed on to the caller. A fetch failure, a
 * malformed entry or a missing HTTP factory ends in notifyFailed after cancel has released the
 * fetcher and any inner connector. The HTTP factory is one process-wide pointer shared by all
 * instances.
 */
#include "tqcore/base/io/ProxyFetcherConnector.h"

#include <cstring>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/io/ProxyTcpConnector.h"
#include "tqcore/base/io/TcpConnector.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/LogSrc.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("ProxyFetcherConnector");
  return src;
}
// Calls logSrc() during static initialization, so the "ProxyFetcherConnector" source exists before
// the first connection logs to it.
plat::LogSrc& registeredSrc = logSrc();

// Set by setHttpConnectFactory and read by every instance in makeInner; while it is null, HTTP
// proxy entries fail.
ProxyFetcherConnector::HttpConnectFactory httpConnectFactory = nullptr;

// The proxy's "host:port" with the scheme's default port applied.
plat::String proxyEndpoint(const char* endpoint, int defaultPort) {
  plat::String host;
  int port = -1;
  parseEndpointName(endpoint, host, &port, defaultPort);
  return formatEndpointName(host.str(), port);
}

}  // namespace

void ProxyFetcherConnector::setHttpConnectFactory(HttpConnectFactory factory) {
  httpConnectFactory = factory;
}

ProxyFetcherConnector::ProxyFetcherConnector(const char* targetHost, int targetPort,
                                             ProxyFetcher* fetcher)
    : targetHost_(targetHost), targetPort_(targetPort), fetcher_(fetcher) {}

ProxyFetcherConnector::~ProxyFetcherConnector() {
  cancel();
}

plat::String ProxyFetcherConnector::getMethod(bool localized) {
  // Delegates only after ioConnected has set connected_; cancel clears inner_, so after a failure
  // the generic text comes back.
  if (connected_ && inner_)
    return inner_->getMethod(localized);
  if (!localized)
    return plat::String("Direct TCP via proxy settings");
  registerTranslations(0);
  return plat::String(LOC_TR("io_proxy_connection_desc"));
}

void ProxyFetcherConnector::startConnect() {
  fetcher_->fetch(this);
}

// Resetting fetcher_ and inner_ deletes the fetcher and the chosen connector; the destructor
// relies on this.
void ProxyFetcherConnector::cancel() {
  timer.cancel();
  fetcher_.reset();
  inner_.reset();
}

void ProxyFetcherConnector::proxiesFetched(ProxyFetcher* fetcher, const char* proxy,
                                           const ProxyCredentials& credentials) {
  // The texts may belong to the fetcher, which goes now.
  plat::String proxyText(proxy);
  ProxyCredentials creds;
  creds.prompt = credentials.prompt;
  creds.user = credentials.user;
  creds.password.assign(credentials.password.get());
  // Deletes the fetcher inside its own callback, which the fetcher interface allows; an answer
  // from any other fetcher leaves fetcher_ alone.
  if (fetcher == fetcher_.get())
    fetcher_.reset();
  try {
    // inner_ takes ownership before start, so cancel or the destructor deletes the connector
    // however start ends; the connector reports to this object through ioConnected or
    // ioConnectFailed.
    IoConnector* connector = makeInner(proxyText.str(), creds);
    inner_.reset(connector);
    connector->start(this);
  } catch (plat::Exception& e) {
    logSrc().error("Error connecting to proxy: %s", e.str());
    cancel();
    notifyFailed(e);
  }
}

void parseProxyEntry(const char* proxy, const ProxyCredentials& credentials,
                     ProxySelection& out) {
  EndpointUri uri;
  uri.parse(proxy);
  out.scheme.assign(uri.scheme.str());
  out.endpoint.assign(uri.endpoint.str());
  const char* scheme = out.scheme.str();
  // An empty scheme, as from an empty entry, and "direct" both return with user, password and
  // proxyName unset.
  if (!scheme[0] || strcmp(scheme, "direct") == 0) {
    out.type = ProxySelection::Direct;
    return;
  }
  out.user = uri.user.isNull() ? credentials.user : uri.user;
  out.password.assign(uri.password.get() ? uri.password.str() : credentials.password.get());
  if (strcmp(scheme, "http") == 0) {
    out.type = ProxySelection::Http;
    out.proxyName = proxyEndpoint(uri.endpoint.str(), 80);
  } else if (strcmp(scheme, "socks") == 0 || strcmp(scheme, "socks5") == 0) {
    out.type = ProxySelection::Socks5;
    out.proxyName = proxyEndpoint(uri.endpoint.str(), 1080);
  } else {
    // proxyName stays empty; makeInner connects directly for this type.
    out.type = ProxySelection::Unknown;
  }
}

IoConnector* ProxyFetcherConnector::makeInner(const char* proxy,
                                              const ProxyCredentials& credentials) {
  ProxySelection choice;
  parseProxyEntry(proxy, credentials, choice);
  ProxyTcpConnector* connector = nullptr;
  // Direct and Unknown return before the credentials step, so any user or password is dropped for
  // them.
  switch (choice.type) {
    case ProxySelection::Direct:
      logSrc().debug("Using direct connection");
      return new TcpConnector(targetHost_.str(), targetPort_);
    case ProxySelection::Unknown:
      // The log says "using direct", so the target is connected directly.
      logSrc().error("Unknown proxy type '%s', using direct", choice.scheme.str());
      return new TcpConnector(targetHost_.str(), targetPort_);
    case ProxySelection::Http:
      logSrc().debug("Using HTTP CONNECT proxy %s", choice.endpoint.str());
      if (!httpConnectFactory)
        throw plat::Exception("HTTP CONNECT proxies are not available");
      connector = httpConnectFactory(targetHost_.str(), targetPort_, choice.proxyName.str(),
                                     credentials.prompt);
      break;
    case ProxySelection::Socks5:
      logSrc().debug("Using SOCKS 5 proxy %s", choice.endpoint.str());
      // A null Io makes the Socks5Connector open its own TCP connection to proxyName when started.
      connector = new Socks5Connector(targetHost_.str(), targetPort_, choice.proxyName.str(),
                                      nullptr, credentials.prompt);
      break;
  }
  // Either value alone is passed on; Socks5Connector offers authentication only when both are
  // non-empty.
  if (!choice.user.empty() || !choice.password.empty())
    connector->setUserPassword(choice.user.str(), choice.password.str());
  return connector;
}

// Releases the fetcher and any inner connector before the failure reaches the caller.
void ProxyFetcherConnector::proxyFetchFailed(ProxyFetcher*, const plat::Exception& error) {
  cancel();
  notifyFailed(error);
}

void ProxyFetcherConnector::ioConnected(IoConnector&, Io* io) {
  // From now on getMethod reports the inner connector's method.
  connected_ = true;
  notifyConnected(io);
}

// The inner connector's error is passed on unchanged, so a ProxyError keeps its code.
void ProxyFetcherConnector::ioConnectFailed(IoConnector&, const plat::Exception& error) {
  cancel();
  notifyFailed(error);
}

}  // namespace io
