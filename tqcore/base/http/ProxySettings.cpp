/*
 * Turns the process-wide settings source into a proxy fetcher for one destination. With no source,
 * or the text "<system>", the system settings decide for the target host and port; otherwise the
 * source's text becomes a fixed answer. The URI form derives host and port first, and the
 * connector form wraps the fetcher.
 */
#include "tqcore/base/http/ProxySettings.h"

#include <cstring>
#include <memory>

#include "tqcore/base/http/HttpConnectConnector.h"
#include "tqcore/base/http/MacProxySettings.h"
#include "tqcore/base/http/ProxyFetcherSync.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/ProxyFetcherConnector.h"
#include "tqcore/base/plat/LogSrc.h"

namespace http {

plat::LogSrc& proxySettingsLog() {
  static plat::LogSrc src("ProxySettings");
  return src;
}

namespace {
// Made at start-up, so that the "Log" setting finds the source.
plat::LogSrc& registeredSrc = proxySettingsLog();
}  // namespace

ProxySettingsSource*& proxySettingsSource() {
  static ProxySettingsSource* source = nullptr;
  return source;
}

io::ProxyFetcher* makeProxyFetcher(ProxySettingsSource*& holder, const char* host, int port,
                                   io::ProxyPasswdPrompt* prompt) {
  // The holder is read once, so every later test in this call sees the same source.
  ProxySettingsSource* source = holder;
  io::ProxyCredentials credentials;
  credentials.prompt = prompt;
  plat::String text;
  if (source) {
    credentials.user = source->getUserName();
    credentials.password = source->getPassword();
    text = source->getProxyServer();
  }
  // The short-circuit keeps text unread when there is no source; with "<system>" the source's user
  // and password still travel with the system fetcher.
  if (!source || strcmp(text.str(), "<system>") == 0) {
    ProxyTarget target;
    target.host.assign(host);
    target.port = port;
    target.setUseKeychain(source && source->useKeychain());
    return MacProxySettings::makeSystemFetcher(target, credentials);
  }
  return io::ProxyFetcherSync::fromSettingsText(text.str(), credentials);
}

io::ProxyFetcher* makeProxyFetcherForUri(ProxySettingsSource*& holder, const char* uri) {
  io::EndpointUri parts;
  parts.parse(uri);
  const char* scheme = parts.scheme.str();
  int defaultPort = -1;
  if (strcmp(scheme, "http") == 0)
    defaultPort = 80;
  else if (strcmp(scheme, "https") == 0)
    defaultPort = 443;
  else if (strcmp(scheme, "socks") == 0 || strcmp(scheme, "socks5") == 0)
    defaultPort = 1080;
  plat::String host;
  int port = 0;
  io::parseEndpointName(parts.endpoint.str(), host, &port, defaultPort);
  // The host goes through io::unbracketHost because the target host is kept without brackets; no
  // password prompt is given.
  return makeProxyFetcher(holder, io::unbracketHost(host.str()).str(), port, nullptr);
}

io::ProxyFetcherConnector* makeProxyConnector(ProxySettingsSource*& holder, const char* host,
                                              int port, io::ProxyPasswdPrompt* prompt) {
  // "http" proxies need the CONNECT connector of this layer.
  registerHttpConnectConnector();
  io::ProxyFetcher* fetcher = makeProxyFetcher(holder, host, port, prompt);
  // The connector is given the fetcher made above.
  return new io::ProxyFetcherConnector(host, port, fetcher);
}

}  // namespace http
