/*
 * Opens TCP connections in two layers. TcpAddrConnector tries one resolved address:
 * asynchronously, it makes a non-blocking socket whose writability signals that connect has
 * finished, and then reports success or failure through notifyConnected or notifyFailed; connect()
 * instead makes a blocking socket and returns it directly. TcpConnector resolves a host name
 * through the resolver that IpResolverMgr gives, then starts an IoConnectorMulti holding one
 * TcpAddrConnector per address, and passes its result on to the callback given to start. Two
 * functions map errno values to localized texts, returning null for values they do not cover.
 */
#include "tqcore/base/io/TcpConnector.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/io/IpResolverMgr.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/io/TcpIo.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"

namespace io {

namespace {

plat::LogSrc& addrLog() {
  static plat::LogSrc src("TcpAddrConnector");
  return src;
}
plat::LogSrc& tcpLog() {
  static plat::LogSrc src("TcpConnector");
  return src;
}
plat::LogSrc& registeredAddr = addrLog();
plat::LogSrc& registeredTcp = tcpLog();
// Runs at static initialization; the error-text functions call registerTranslations again because
// they may run before this line.
intptr_t registered = registerTranslations(0);

}  // namespace

// One address -------------------------------------------------------------------

TcpAddrConnector::TcpAddrConnector(const IpInfo& address, const char* hostName)
    : address_(address), hostName_(hostName) {}

TcpAddrConnector::~TcpAddrConnector() {
  cancel();
}

plat::String TcpAddrConnector::getMethod(bool localized) {
  return plat::String(localized ? LOC_TR("io_tcp_connection_type") : "Direct TCP");
}

void TcpAddrConnector::startConnect() {
  const char* text = address_.endpointText();
  addrLog().debug("Trying TCP to %s", text);
  try {
    io_ = makeIo(false);
    io_->setHandler(this, false);
  } catch (plat::SystemException& e) {
    // A socket or connect call that fails at once goes through fail, so the caller is notified the
    // same way as for a failure that comes later.
    fail(e);
  }
}

void TcpAddrConnector::fail(const plat::Exception& error) {
  addrLog().debug("TCP to %s failed: %s", address_.endpointText(), error.displayText().str());
  cancel();
  notifyFailed(error);
}

void TcpAddrConnector::cancel() {
  timer.cancel();
  if (io_) {
    // io_ is set to null before the Io is detached and shut down, so a later cancel, such as the
    // one in the destructor, finds nothing to shut down again.
    TcpIo* io = io_;
    io_ = nullptr;
    io->setHandler(nullptr);
    io->shutdown(false, false);
  }
}

void TcpAddrConnector::ioWritable(Io& io) {
  PLAT_ASSERT(io_ == &io);
  try {
    // On a non-blocking socket, writability means the connect has finished; only the socket error
    // tells whether it succeeded.
    int error = io_->getSocketError();
    if (error != 0)
      throw plat::SystemException("connect", error);
  } catch (plat::SystemException& e) {
    fail(e);
    return;
  }
  TcpIo* done = io_;
  done->applyConnectedOptions();
  // connectSocket leaves a connecting stream socket unmarked, so it is marked here once the
  // connection is established.
  os::markDscp(done->fd);
  done->setHandler(nullptr);
  // Ownership passes to the listener, and with io_ null, cancel will not shut the connection down.
  io_ = nullptr;
  notifyConnected(done);
}

void TcpAddrConnector::ioShutdown(Io&) {
  // The connection went before the connect finished.
  io_ = nullptr;
  fail(plat::Exception("ioShutdown"));
}

Io* TcpAddrConnector::connect() {
  addrLog().debug("Trying TCP to %s", address_.endpointText());
  return makeIo(true);
}

TcpIo* TcpAddrConnector::makeIo(bool blocking) {
  int fd = os::connectSocket(address_, SOCK_STREAM, blocking);
  TcpIo* io = new TcpIo(fd, true, !blocking);
  if (!hostName_.isNull() && strcmp(hostName_.str(), address_.getNumericHost()) != 0)
    io->setHostName(hostName_.str());
  return io;
}

// A host name -------------------------------------------------------------------------

TcpConnector::TcpConnector(const char* host, int port) : host_(unbracketHost(host)), port_(port) {}

TcpConnector::TcpConnector(const char* endpoint, int defaultPort, bool) : port_(-1) {
  plat::String host;
  // port_ starts at -1 and is filled by parsing; defaultPort applies when the endpoint gives no
  // port.
  parseEndpointName(endpoint, host, &port_, defaultPort);
  host_ = unbracketHost(host.str());
}

TcpConnector::~TcpConnector() {
  if (resolver_)
    resolver_->cancel(this);
  resolver_ = nullptr;
  multi_.reset();
}

plat::String TcpConnector::getMethod(bool localized) {
  return plat::String(localized ? LOC_TR("io_tcp_connection_type") : "Direct TCP");
}

void TcpConnector::start(IoConnected* callback) {
  callback_ = callback;
  IpResolver* resolver = IpResolverMgr::getResolver();
  // Any earlier resolve is cancelled before resolver_ is replaced, so only the newest request can
  // report.
  if (resolver_)
    resolver_->cancel(this);
  resolver_ = resolver;
  resolver_->resolve(this, host_.str(), port_, 0);
}

void TcpConnector::resolved(IpResolver*, const std::vector<IpInfo>& addresses) {
  // The resolver has finished with this request, so the destructor must not cancel it.
  resolver_ = nullptr;
  if (addresses.empty()) {
    callback_->ioConnectFailed(*this, IpResolver::IpResolveException("No addresses"));
    return;
  }
  // Replacing multi_ destroys any attempts left from an earlier start.
  multi_.reset(new IoConnectorMulti(10));
  for (const IpInfo& address : addresses)
    multi_->add(new TcpAddrConnector(address, host_.str()));
  multi_->start(this);
}

void TcpConnector::failed(IpResolver*, const plat::Exception& error) {
  resolver_ = nullptr;
  callback_->ioConnectFailed(*this, error);
}

void TcpConnector::resolverGone(IpResolver*) {
  resolver_ = nullptr;
}

void TcpConnector::ioConnected(IoConnector&, Io* io) {
  callback_->ioConnected(*this, io);
}

void TcpConnector::ioConnectFailed(IoConnector&, const plat::Exception& error) {
  callback_->ioConnectFailed(*this, error);
}

Io* TcpConnector::connect() {
  tcpLog().debug("connect to %s:%d", host_.str(), port_);
  std::vector<IpInfo> addresses;
  IpResolver::ipResolve(addresses, host_.str(), port_, 0);
  // The multi connector lives on the stack; its connect tries the addresses from the resolver and
  // returns what connect returns, or throws.
  IoConnectorMulti multi(-1);
  for (const IpInfo& address : addresses)
    multi.add(new TcpAddrConnector(address, host_.str()));
  return multi.connect();
}

// Error texts -----------------------------------------------------------------------

const char* tcpConnectErrorText(int e) {
  // Registering here makes LOC_TR find its texts even if this runs before the static registration.
  registerTranslations(0);
  switch (e) {
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return LOC_TR("io_error_ip_nethostunreach");
    case ECONNABORTED:
      return LOC_TR("io_error_tcp_conndropped");
    case ETIMEDOUT:
      return LOC_TR("io_error_tcp_timedout");
    case ECONNREFUSED:
      return LOC_TR("io_error_tcp_connrefused");
    default:
      return nullptr;
  }
}

const char* tcpConnectionErrorText(int e) {
  registerTranslations(0);
  switch (e) {
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return LOC_TR("io_error_ip_nethostunreach");
    case ETIMEDOUT:
      return LOC_TR("io_error_tcp_timedout");
    case EPIPE:
    case ECONNRESET:
      return LOC_TR("io_error_tcp_connreset");
    default:
      return nullptr;
  }
}

}  // namespace io
