#include "tqcore/base/http/ProxyFetcherSync.h"

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"

namespace io {

void copyCredentials(ProxyCredentials& to, const ProxyCredentials& from) {
  to.prompt = from.prompt;
  to.user = from.user;
  to.password.assign(from.password.get());
}

ProxyFetcherSync::ProxyFetcherSync(const char* uri, const ProxyCredentials& credentials)
    : uri_(uri) {
  copyCredentials(credentials_, credentials);
}

ProxyFetcherSync* ProxyFetcherSync::fromSettingsText(const char* text,
                                                     const ProxyCredentials& credentials) {
  EndpointUri parts;
  parts.parse(text);
  // A text without a scheme, such as "hp:3128", goes direct rather than being read as a host and
  // port.
  if (parts.scheme.empty())
    return direct();
  return new ProxyFetcherSync(text, credentials);
}

ProxyFetcherSync* ProxyFetcherSync::direct() {
  return new ProxyFetcherSync("direct://", ProxyCredentials());
}

namespace {

plat::String proxyUri(const char* scheme, const char* hostPort, int defaultPort) {
  plat::String host;
  int port = 0;
  parseEndpointName(hostPort, host, &port, defaultPort);
  return plat::String::format("%s://%s", scheme,
                              formatEndpointName(unbracketHost(host.str()).str(), port).str());
}

}  // namespace

ProxyFetcherSync* ProxyFetcherSync::socks(const char* hostPort,
                                          const ProxyCredentials& credentials) {
  return new ProxyFetcherSync(proxyUri("socks", hostPort, 1080).str(), credentials);
}

ProxyFetcherSync* ProxyFetcherSync::httpConnect(const char* hostPort,
                                                const ProxyCredentials& credentials) {
  return new ProxyFetcherSync(proxyUri("http", hostPort, 80).str(), credentials);
}

void ProxyFetcherSync::fetch(ProxyFetcherCallback* callback) {
  // Copies: the callback may delete this fetcher.
  plat::String uri(uri_);
  ProxyCredentials credentials;
  copyCredentials(credentials, credentials_);
  callback->proxiesFetched(this, uri.str(), credentials);
}

}  // namespace io
