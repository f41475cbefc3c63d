/*
 * Implements io::TcpIo's socket options and its names. Every name getter goes through cached(),
 * which builds the text once from the socket's local or peer address and keeps it. If building it
 * throws, the error is logged and the inherited FdIo name is returned without being stored, so the
 * next call tries again. The addresses come from localAddress() and peerAddressInfo(), which read
 * the socket once and keep the result; applyConnectedOptions() reads them too, to decide on
 * SecureTransport.
 */
#include "tqcore/base/io/TcpIo.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <functional>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/plat/LogSrc.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("TcpIo");
  return src;
}
// Forces the "TcpIo" log source to be built during static initialization, not on the first
// message.
plat::LogSrc& registeredSrc = logSrc();

// Computes a name once; a failure is logged and answers fallback.
plat::String cached(plat::String& cache, const char* what, const std::function<plat::String()>& make,
                    const std::function<plat::String()>& fallback) {
  // A stored name is returned as it is; only a null cache triggers make().
  if (!cache.isNull())
    return cache;
  try {
    cache = make();
    return cache;
  } catch (plat::Exception& e) {
    // Only displayName's failure is logged at info, because "displayName" is the only `what`
    // starting with 'd'; the other names log at debug.
    logSrc().log(what[0] == 'd' ? plat::LogLevelInfo : plat::LogLevelDebug, "%s error: %s", what,
                 e.str());
    return fallback();
  }
}

}  // namespace

TcpIo::TcpIo(int fd, bool ownsFd, bool connecting, int inBufferSize, int maxOutBufferSize)
    : FdIo(fd, ownsFd, connecting, inBufferSize, maxOutBufferSize, true) {
  if (!connecting)
    applyConnectedOptions();
}

// A connecting TcpIo skips this in its constructor, because the peer address cannot be read before
// the connect finishes.
void TcpIo::applyConnectedOptions() {
  int one = 1;
  if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) < 0)
    logSrc().debug("unable to setsockopt TCP_NODELAY: %d", errno);
  // If getsockname or getpeername throws, the property stays unset and the connection is still
  // used.
  try {
    if (localAddress().isLoopback() && peerAddressInfo().isLoopback())
      setProperty(SecureTransport);
  } catch (plat::Exception& e) {
    logSrc().debug("%s", e.str());
  }
}

const IpInfo& TcpIo::localAddress() {
  // When fromSocket throws, local_ stays empty, so a later call reads the socket again.
  if (!local_)
    local_.reset(new IpInfo(IpInfo::fromSocket(fd, true)));
  return *local_;
}

const IpInfo& TcpIo::peerAddressInfo() {
  if (!peer_)
    peer_.reset(new IpInfo(IpInfo::fromSocket(fd, false)));
  return *peer_;
}

// With no host name set, the peer's numeric address is shown instead; the tests expect
// "localhost::5000 (TCP)" for host "localhost" and port 5000.
plat::String TcpIo::displayName() {
  return cached(
      displayName_, "displayName",
      [&] { return peerAddressInfo().describe("TCP", hostName_.isNull() ? nullptr : hostName_.str()); },
      [&] { return FdIo::displayName(); });
}

plat::String TcpIo::peerEndpoint() {
  return cached(
      peerEndpoint_, "peerEndpoint",
      [&] {
        const IpInfo& peer = peerAddressInfo();
        // Only the port comes from the socket when a host name is set, so the name the user asked
        // for is kept.
        if (hostName_.isNull())
          return plat::String(peer.endpointText());
        return formatEndpointName(hostName_.str(), peer.port());
      },
      [&] { return FdIo::peerEndpoint(); });
}

plat::String TcpIo::resolvedPeerEndpoint() {
  return cached(
      resolvedPeerEndpoint_, "resolvedPeerEndpoint",
      [&] { return plat::String(peerAddressInfo().endpointText()); },
      [&] { return FdIo::peerEndpoint(); });
}

plat::String TcpIo::peerAddress() {
  return cached(
      peerAddress_, "peerAddress", [&] { return plat::String(peerAddressInfo().getNumericHost()); },
      [&] { return FdIo::peerAddress(); });
}

plat::String TcpIo::myEndpoint() {
  return cached(
      myEndpoint_, "myEndpoint", [&] { return plat::String(localAddress().endpointText()); },
      [&] { return FdIo::myEndpoint(); });
}

}  // namespace io
