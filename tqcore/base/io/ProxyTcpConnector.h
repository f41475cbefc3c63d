// Connections through proxies. io::ProxyTcpConnector connects to the proxy
// over TCP (or takes a connection to it), runs a handshake as a state
// machine on the connection's streams, bounded by a 10-second timer, and
// hands back the connection named after the real target (io::NamedIo).
// io::Socks5Connector is the SOCKS5 handshake with user-name and password
// authentication; the HTTP CONNECT connector of the HTTP client derives
// from io::ProxyTcpConnector too. Failures are io::ProxyErrors.
#pragma once

#include <functional>
#include <memory>

#include "tqcore/base/io/Io.h"
#include "tqcore/base/io/ProxyError.h"
#include "tqcore/base/io/ProxyFetcher.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Timer.h"

namespace io {

class TcpConnector;

class ProxyTcpConnector : public IoConnectorBase, public IoConnected, public IoHandler {
public:
  // The handshake's time limit.
  static const int HandshakeTimeoutMs = 10000;

  // targetHost may be bracketed; proxyName is the proxy's "host:port"; io
  // (may be null) is a connection to the proxy, owned from now on; prompt
  // (may be null) asks for credentials.
  ProxyTcpConnector(const char* targetHost, int targetPort, const char* proxyName, Io* io,
                    ProxyPasswdPrompt* prompt);
  // Releases everything owned.
  ~ProxyTcpConnector() override;

  // Credentials to offer the proxy (from the proxy entry or the settings).
  void setUserPassword(const char* user, const char* password);

  // With a connection handed in, the handshake starts on the next pass;
  // otherwise a TCP connection to the proxy is made first.
  void start(IoConnected* callback) override;
  plat::String getMethod(bool localized = false) override;
  // Takes the connection's streams, starts the handshake timer and sends
  // the first message.
  void startConnect() override;
  void cancel() override;
  bool handleTimeout(plat::Timer* timer) override;

  // The TCP connection to the proxy.
  void ioConnected(IoConnector& connector, Io* io) override;
  void ioConnectFailed(IoConnector& connector, const plat::Exception& error) override;

  // Runs the handshake as far as the data allows.
  void ioReadable(Io& io) override;
  void ioWritable(Io&) override {}
  void ioShutdown(Io& io) override;

  const char* proxyName() const { return proxyName_.str(); }
  const char* targetHost() const { return targetHost_.str(); }
  int targetPort() const { return targetPort_; }

protected:
  // Sends the handshake's first message and sets the first state.
  virtual void resetHandshake() = 0;
  // One step: runs the current state (none: fatal assertion "stateFn");
  // true when it made progress, and then the input read so far is
  // committed; false when it needs more data.
  virtual bool processHandshake();

  // The state run by the next step.
  void setState(std::function<bool()> state) { stateFn_ = std::move(state); }
  // The handshake succeeded: the connection goes to the caller, named
  // after the target. Nothing of this object may be touched afterwards.
  void proxyConnected();
  // Closes the connection to the proxy (if any) without telling anyone.
  void dropConnection();
  // Drops the connection to the proxy and connects to it again.
  void reconnect();

  plat::String targetHost_;
  int targetPort_;
  plat::String proxyName_;
  plat::SecureString user_;
  plat::SecureString password_;
  Io* io_;
  rdr::InStream* in_ = nullptr;
  rdr::OutStream* out_ = nullptr;
  plat::String method_;
  plat::String localizedMethod_;
  ProxyPasswdPrompt* passwdPrompt_;
  plat::Timer handshakeTimer_;

private:
  // Logs error, cancels and reports it (as "ConnectionError" unless it is
  // a ProxyError already).
  void fail(const plat::Exception& error);
  void connectToProxy();

  std::unique_ptr<TcpConnector> tcpConnector_;
  std::function<bool()> stateFn_;
  std::shared_ptr<bool> alive_;
};

class Socks5Connector : public ProxyTcpConnector, public ProxyPasswdPrompt::Callback {
public:
  Socks5Connector(const char* targetHost, int targetPort, const char* proxyName, Io* io,
                  ProxyPasswdPrompt* prompt);
  // Withdraws from the password prompt first.
  ~Socks5Connector() override;

  // The prompt's answer: the handshake goes on with these.
  void setCredentials(const char* user, const char* password) override;

protected:
  // The greeting: 05 01 00, or 05 02 02 00 when credentials can be had or
  // the proxy asked for them before.
  void resetHandshake() override;

private:
  bool methodReply();
  bool awaitingCredentials();
  bool authRequest();
  bool authReply();
  bool connectRequest();
  bool connectReply();
  // Restarts once offering authentication; false when already retried.
  bool retryWithAuthentication();
  ProxyError error(const char* code, const char* detail = nullptr) const;

  bool authOffered_ = false;
  bool retried_ = false;
};

}  // namespace io
