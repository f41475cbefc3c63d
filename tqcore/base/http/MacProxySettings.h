// The system's proxy settings: either a PAC script run for the destination,
// or the manual HTTP, HTTPS and SOCKS proxies with their bypass list. One
// decision per connection, answered as an io::ProxyFetcher. Every failure of
// a PAC script falls back to a direct connection.
#pragma once

#include <map>
#include <memory>

#include "CFNetwork/CFProxySupport.h"
#include "tqcore/base/http/ProxySettings.h"
#include "tqcore/base/io/ProxyFetcher.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Timer.h"

namespace http {

enum ProxyKind { ProxyKindHttp = 0, ProxyKindHttps, ProxyKindSocks, ProxyKindSocksVersion,
                 ProxyKindBypass };

struct ProxyEntry {
  plat::String text;  // "host:port", a bare host, or the bypass list
  plat::String user;
  plat::SecureString password;
};

class MacProxySettings {
public:
  // A new fetcher (owned by the caller, never null) for target from the
  // system dictionary. PAC (when enabled and a URL is set) wins over the
  // manual settings.
  static io::ProxyFetcher* makeSystemFetcher(const ProxyTarget& target,
                                             const io::ProxyCredentials& credentials);
  // A new PAC fetcher for the script at pacUrl.
  static io::ProxyFetcher* makePacFetcher(const ProxyTarget& target, const char* pacUrl,
                                          const io::ProxyCredentials& credentials);

  MacProxySettings(const char* host, int port, std::map<ProxyKind, ProxyEntry> entries);

  // Direct for a bypassed host; else SOCKS, then the HTTPS proxy, then the
  // HTTP proxy; null when no proxy is set.
  std::unique_ptr<io::ProxyFetcher> makeFetcher(const io::ProxyCredentials& credentials);
  // True when the bypass list names the destination: "*", a network
  // ("10.0.0.0/8"), "<local>" (names without a dot), ".d" or "*.d"
  // (names ending in ".d"), a name, each optionally with ":port".
  bool isBypassed();
  // "host:port" of the entry of kind when its scheme is scheme1 or scheme2
  // (default port by scheme: http 80, https 443, else 1080), with user and
  // password taken from it; null when unset or invalid.
  plat::String getProxy(ProxyKind kind, const char* scheme1, const char* scheme2,
                        plat::String& user, plat::SecureString& password);
  // The keychain's password for a proxy (empty when none); fills user from
  // the item's account.
  static plat::SecureString findKeychainPassword(const char* host, int port, uint32_t protocol,
                                                 plat::String& user);

  class PacFetcher;

private:
  plat::String host_;
  int port_;
  std::map<ProxyKind, ProxyEntry> entries_;
};

// Runs the PAC script for one destination on the run loop of the calling
// thread, within 60 seconds, and answers with the first usable proxy of its
// result; any failure answers "direct://".
class MacProxySettings::PacFetcher : public io::ProxyFetcher,
                                     public io::ProxyFetcherCallback,
                                     public plat::Timer::Callback {
public:
  PacFetcher(const char* host, int port, const io::ProxyCredentials& credentials,
             const char* pacUrl);
  ~PacFetcher() override;

  void fetch(io::ProxyFetcherCallback* callback) override;
  virtual void run();
  virtual void stop();
  bool handleTimeout(plat::Timer* timer) override;
  void proxiesFetched(io::ProxyFetcher* fetcher, const char* proxyUri,
                      const io::ProxyCredentials& credentials) override;
  void proxyFetchFailed(io::ProxyFetcher* fetcher, const plat::Exception& error) override;

  // The fetcher for the first usable proxy dictionary of list. Throws
  // plat::Exception "No proxies returned in PAC callback" when none is.
  static std::unique_ptr<io::ProxyFetcher> fetcherFromPacResult(
      CFArrayRef list, const io::ProxyCredentials& credentials);

  static const int TimeoutMs = 60000;

private:
  static void pacResultCallback(void* client, CFArrayRef proxyList, CFErrorRef error);
  void pacResult(CFArrayRef proxyList, CFErrorRef error);
  void fallBackToDirect(const plat::Exception& e);
  void removeSource();
  void startInner(std::unique_ptr<io::ProxyFetcher> inner);

  plat::String host_;
  int port_;
  io::ProxyCredentials credentials_;
  plat::String pacUrl_;
  bool running_ = false;
  CFRunLoopSourceRef source_ = nullptr;
  CFRunLoopRef sourceLoop_ = nullptr;  // where source_ is scheduled, or null
  std::unique_ptr<io::ProxyFetcher> inner_;
  io::ProxyFetcherCallback* callback_ = nullptr;
  plat::Timer timeoutTimer_;
  plat::Timer startTimer_;
};

}  // namespace http
