// The interfaces of proxy settings: io::ProxyFetcher finds which proxy
// applies (the system settings or a PAC file, implemented by the HTTP
// client's layer) and answers an io::ProxyFetcherCallback;
// io::ProxyPasswdPrompt asks the user for proxy credentials.
#pragma once

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace io {

class ProxyPasswdPrompt {
public:
  class Callback {
  public:
    virtual ~Callback() {}
    virtual void setCredentials(const char* user, const char* password) = 0;
  };
  virtual ~ProxyPasswdPrompt() {}
  // Asks for the credentials of proxyName; callback->setCredentials
  // follows on the same thread (possibly inside this call).
  virtual void askCredentials(const char* proxyName, Callback* callback) = 0;
  // Withdraws callback: it is not called any more.
  virtual void withdraw(Callback* callback) = 0;
};

// Credentials that came with the proxy settings.
struct ProxyCredentials {
  ProxyPasswdPrompt* prompt = nullptr;  // not owned; may be null
  plat::String user;
  plat::SecureString password;
};

class ProxyFetcher;

class ProxyFetcherCallback {
public:
  virtual ~ProxyFetcherCallback() {}
  // proxy is URI text whose scheme is "direct", "http", "socks" or
  // "socks5" (empty: direct), possibly with user and password.
  virtual void proxiesFetched(ProxyFetcher* fetcher, const char* proxy,
                              const ProxyCredentials& credentials) = 0;
  virtual void proxyFetchFailed(ProxyFetcher* fetcher, const plat::Exception& error) = 0;
};

class ProxyFetcher {
public:
  virtual ~ProxyFetcher() {}
  // Starts fetching; the answer comes later on the same thread. The owner
  // may delete the fetcher in the callback or at any time before it.
  virtual void fetch(ProxyFetcherCallback* callback) = 0;
};

}  // namespace io
