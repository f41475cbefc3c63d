// How each new TCP connection of the HTTP client finds its proxy: the
// proxy settings give an io::ProxyFetcher, which io::ProxyFetcherConnector
// asks for one proxy URI ("direct://", "socks://host:port",
// "http://host:port") and then connects accordingly. The choice comes from
// an optional process-wide settings source (a proxy URL, or "<system>"),
// else from the system's proxy settings.
#pragma once

#include "tqcore/base/io/ProxyFetcher.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/String.h"

namespace io {
class ProxyFetcherConnector;
}

namespace http {

// A source of proxy settings; none is installed in this system.
class ProxySettingsSource {
public:
  virtual ~ProxySettingsSource() {}
  // Whether the system settings look proxy passwords up in the keychain.
  virtual bool useKeychain() = 0;
  // A proxy URL, "<system>", or null.
  virtual plat::String getProxyServer() = 0;
  virtual plat::String getUserName() = 0;
  virtual plat::SecureString getPassword() = 0;
};

// The process-wide source pointer (null at first).
ProxySettingsSource*& proxySettingsSource();

// The log source "ProxySettings" of the proxy decisions.
plat::LogSrc& proxySettingsLog();

// The destination a proxy is chosen for.
struct ProxyTarget {
  plat::String host;  // a name or numeric address, no brackets
  int port = 0;
  // Whether the system settings look proxy passwords up in the keychain.
  bool useKeychain = false;
  void setUseKeychain(bool on) { useKeychain = on; }
};

// A new fetcher (owned by the caller) for host and port: the system
// settings when no source is installed or its text is "<system>", else the
// source's text (io::ProxyFetcherSync::fromSettingsText). Throws
// io::EndpointInvalid for a text that is no URI.
io::ProxyFetcher* makeProxyFetcher(ProxySettingsSource*& holder, const char* host, int port,
                                   io::ProxyPasswdPrompt* prompt);
// The same for the host and port of uri (default ports 80 for "http", 443
// for "https", 1080 for "socks" and "socks5"; none for others).
io::ProxyFetcher* makeProxyFetcherForUri(ProxySettingsSource*& holder, const char* uri);
// A new io::ProxyFetcherConnector for host and port owning the fetcher of
// makeProxyFetcher (made first, so a throw leaves nothing behind). "http"
// proxies are reached with http::HttpConnectConnector.
io::ProxyFetcherConnector* makeProxyConnector(ProxySettingsSource*& holder, const char* host,
                                              int port, io::ProxyPasswdPrompt* prompt);

}  // namespace http
