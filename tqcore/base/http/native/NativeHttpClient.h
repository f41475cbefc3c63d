// http::NativeHttpClient: the HTTP/1.1 client of the system. It turns a URI
// into an http::NativeHttpRequest, owns the pool of open connections (at
// most 2 idle per endpoint, kept 60 s) and makes the connectors of new
// connections: TCP to the endpoint through the proxy settings, wrapped in
// TLS by the client's TLS factory for "https".
//
// The client, its pool and its requests belong to one event-loop thread;
// requests must be deleted before the client.
#pragma once

#include <cstdint>
#include <memory>

#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/http/native/NativeHttpSslFactory.h"
#include "tqcore/base/io/IoPool.h"
#include "tqcore/base/plat/String.h"

namespace plat {
class BoolParameter;
}

namespace http {

class NativeHttpClient : public HttpClient, public io::IoPool::Factory {
public:
  // The pool's limits.
  static const int MaxIdlePerEndpoint = 2;
  static const int MaxIdleMs = 60000;

  // Takes over sslFactory; without one (null) the client has no HTTPS.
  explicit NativeHttpClient(NativeHttpSslFactory* sslFactory = nullptr);
  // The pool must hold no connection in use and no waiting request then.
  ~NativeHttpClient() override;

  // Parses uri, checks its scheme ("unsupported scheme" unless "http" or
  // "https"; a disallowed one is an internal assertion "allowed") and that
  // it has no fragment ("should not send request with fragment"), and makes
  // a request to the endpoint "host:port" (the port always written) under
  // the connection key "scheme://host:port". A user and password in the URI
  // become Basic authorisation.
  //   "http://h/a?b=c" requests "/a?b=c" from "h:80" with "Host: h:80".
  HttpRequest* createRequest(const char* method, const char* uri) override;
  void setAllowedSchemes(const char* list) override;

  // The pool's factory: a connector for a connection key. "http" goes over
  // TCP through the proxy settings; "https" wraps that connector with the
  // TLS factory (internal assertion "sslFactory.get()" without one), which
  // is told the endpoint "host:port", or nothing for a numeric host; any
  // other scheme gives null.
  io::IoConnector* makeConnector(const char* connectionKey) override;

  // The request log in the default persistent store.
  static const char* const HarFileName;  // "httpRequests.har"

  // Called by a request when it has completed. While "_HttpHarDump" is on,
  // adds the request to the process's HAR document (with a page for this
  // client on its first request) and rewrites HarFileName from it, a file
  // of the owner's alone (0600). A failure to write is logged, never
  // thrown.
  void logRequest(HttpRequest* request);

  io::IoPool& pool() { return pool_; }

  // "_HttpHarDump" (default false).
  static plat::BoolParameter& harDump();

protected:
  // The connector of a new TCP connection to host (no brackets) and port:
  // through the proxy settings, or direct when they cannot be read.
  virtual io::IoConnector* makeTcpConnector(const char* host, int port);

private:
  // Declared before the pool: its connectors use the factory.
  std::unique_ptr<NativeHttpSslFactory> sslFactory_;
  bool httpAllowed_ = true;
  bool httpsAllowed_ = true;
  io::IoPool pool_;
  int64_t created_;
  // This client's page in the HAR document; null until the first entry.
  plat::String harPage_;
};

// A client for "http" only.
NativeHttpClient* createPlainHttpClient();

}  // namespace http
