// http::HttpConnectConnector opens a tunnel to a target through an HTTP
// proxy with "CONNECT host:port HTTP/1.1" and hands the tunnelled connection
// to its caller as if it were a direct TCP connection. A 407 answer is met
// once with Basic proxy authorisation: the stored user and password, or the
// answer of the password prompt. io::ProxyFetcherConnector makes one for
// every "http" proxy once registerHttpConnectConnector has been called.
#pragma once

#include <memory>

#include "tqcore/base/io/ProxyTcpConnector.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/ByteReader.h"

namespace http {

class HttpResponseHeaderParser;

class HttpConnectConnector : public io::ProxyTcpConnector, public io::ProxyPasswdPrompt::Callback {
public:
  // A body of the proxy's answer is skipped up to this size; a larger
  // "Content-Length" fails.
  static const int MaxBodyLength = 1000000;

  // The arguments of io::ProxyTcpConnector.
  HttpConnectConnector(const char* targetHost, int targetPort, const char* proxyName, io::Io* io,
                       io::ProxyPasswdPrompt* prompt);
  // Withdraws from the password prompt and wipes the pending authorisation.
  ~HttpConnectConnector() override;

  // The credentials for the next CONNECT (from the prompt or stored): sent
  // on the same connection when it is still open, else on a new one.
  void setCredentials(const char* user, const char* password) override;

protected:
  // Sends CONNECT, with "Proxy-Authorization" once credentials are set. A
  // target or User-Agent that http::formatRequestHead would refuse throws
  // http::IllegalRequestText before anything is written.
  void resetHandshake() override;
  // Runs the steps; failures become io::ProxyErrors (see the .cpp).
  bool processHandshake() override;

private:
  bool newResponse();
  bool readStatus();
  bool finish();
  bool authenticate();

  rdr::ByteReader bodySkipper_;
  plat::SecureString authorization_;
  std::unique_ptr<HttpResponseHeaderParser> parser_;
  bool credentialsSent_ = false;
  bool authRequested_ = false;  // the answer being finished is a 407
  bool bodyStarted_ = false;
};

// Makes io::ProxyFetcherConnector build an HttpConnectConnector for "http"
// proxies. Called by the HTTP client's connector factory before use.
void registerHttpConnectConnector();

}  // namespace http
