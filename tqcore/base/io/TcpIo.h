// io::TcpIo: a TCP connection, the descriptor connection with Nagle's
// algorithm off, the property "secureTransport" between two loopback
// addresses, and names built from the socket's addresses (and the host
// name the user asked for). Made by io::TcpAddrConnector. Logs on "TcpIo".
#pragma once

#include <memory>

#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/plat/String.h"

namespace io {

class TcpIo : public FdIo {
public:
  // A non-blocking connection over fd. Unless connecting, the socket
  // options are set now (a connector sets them when the connect is done).
  TcpIo(int fd, bool ownsFd = true, bool connecting = false, int inBufferSize = -1,
        int maxOutBufferSize = -1);

  // The host name shown in the display name instead of the address.
  void setHostName(const char* host) { hostName_.assign(host); }
  const char* hostName() const { return hostName_.str(); }

  // TCP_NODELAY on (a failure is only logged) and "secureTransport" when
  // both ends are loopback addresses.
  void applyConnectedOptions();

  // "host::port (TCP)", the FdIo name when the address cannot be had.
  plat::String displayName() override;
  // The host name (or numeric address) and port as endpoint text.
  plat::String peerEndpoint() override;
  // The numeric peer address and port.
  plat::String resolvedPeerEndpoint() override;
  // The numeric peer address.
  plat::String peerAddress() override;
  // The numeric local address and port.
  plat::String myEndpoint() override;

  // The socket's two ends, read once and kept; throw
  // plat::SystemException "getsockname" / "getpeername".
  const IpInfo& localAddress();
  const IpInfo& peerAddressInfo();

private:
  std::unique_ptr<IpInfo> local_, peer_;
  plat::String hostName_;
  plat::String displayName_, peerEndpoint_, resolvedPeerEndpoint_, peerAddress_, myEndpoint_;
};

}  // namespace io
