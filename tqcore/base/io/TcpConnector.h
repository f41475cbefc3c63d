// TCP connectors: io::TcpConnector turns a host name and port into a TCP
// connection (the name resolved on a resolver thread, or on the calling
// thread for the synchronous connect), racing one io::TcpAddrConnector per
// address 10 ms apart; io::TcpAddrConnector connects to one address.
// Connection errors have user texts by error number (tcpConnectErrorText).
#pragma once

#include <memory>

#include "tqcore/base/io/IoConnectorMulti.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/io/IpResolver.h"
#include "tqcore/base/plat/String.h"

namespace io {

class TcpIo;

class TcpAddrConnector : public IoConnectorBase, public IoHandler {
public:
  // hostName (may be null) names the connection for display.
  TcpAddrConnector(const IpInfo& address, const char* hostName);
  // Abandons an unfinished connection.
  ~TcpAddrConnector() override;

  // Blocking connect; throws plat::SystemException.
  Io* connect() override;
  plat::String getMethod(bool localized = false) override;
  // Starts the non-blocking connect; failures are reported, not thrown.
  void startConnect() override;
  // Deletes the connection being made.
  void cancel() override;

  void ioReadable(Io&) override {}
  // The connect finished: the socket error decides.
  void ioWritable(Io& io) override;
  void ioShutdown(Io& io) override;

private:
  void fail(const plat::Exception& error);
  // The socket connecting (or, blocking, connected) to the address, named
  // after the host.
  TcpIo* makeIo(bool blocking);

  IpInfo address_;
  TcpIo* io_ = nullptr;
  plat::String hostName_;
};

class TcpConnector : public IoConnector, public IpResolver::Callback, public IoConnected {
public:
  // host may be bracketed ("[::1]"); the brackets are removed.
  TcpConnector(const char* host, int port);
  // An endpoint text split with defaultPort (negative: a port is required).
  TcpConnector(const char* endpoint, int defaultPort, bool);
  // Cancels a resolution in progress and deletes the attempts.
  ~TcpConnector() override;

  void start(IoConnected* callback) override;
  // Resolves on the calling thread and tries the addresses in order.
  Io* connect() override;
  // "Direct TCP" ("io_tcp_connection_type" when localized).
  plat::String getMethod(bool localized = false) override;

  void resolved(IpResolver* resolver, const std::vector<IpInfo>& addresses) override;
  void failed(IpResolver* resolver, const plat::Exception& error) override;
  void resolverGone(IpResolver* resolver) override;
  void ioConnected(IoConnector& connector, Io* io) override;
  void ioConnectFailed(IoConnector& connector, const plat::Exception& error) override;

  const char* host() const { return host_.str(); }
  int port() const { return port_; }

private:
  IoConnected* callback_ = nullptr;
  plat::String host_;
  int port_;
  IpResolver* resolver_ = nullptr;
  std::unique_ptr<IoConnectorMulti> multi_;
};

// The translated text for a failed connect's error number, null when the
// number has none (ENETUNREACH, EHOSTDOWN, EHOSTUNREACH, ECONNABORTED,
// ETIMEDOUT, ECONNREFUSED have one).
const char* tcpConnectErrorText(int errorNumber);
// The same for an error on an open connection (ENETUNREACH, EHOSTDOWN,
// EHOSTUNREACH, ETIMEDOUT, EPIPE, ECONNRESET).
const char* tcpConnectionErrorText(int errorNumber);

}  // namespace io
