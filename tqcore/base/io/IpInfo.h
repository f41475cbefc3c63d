// io::IpInfo: one IPv4 or IPv6 socket address with its port, converted
// between socket addresses, numeric text, binary addresses and endpoint
// text; io::GetAddrInfoException, the error of the C library's name
// functions; io::HostAddresses, a host name with its addresses. The
// resolver, the TCP connector and the connections pass these around.
#pragma once

#include <netdb.h>
#include <sys/socket.h>

#include <vector>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace io {

// A failed getaddrinfo or getnameinfo: message "<function>: '<system
// text>' (<code>)", type name "GetAddrInfo".
class GetAddrInfoException : public plat::Exception {
public:
  GetAddrInfoException(const char* function, int code);
  // The code with its message already formatted, as relayed from the
  // resolver thread.
  static GetAddrInfoException fromMessage(int code, const char* message);
  int code() const { return code_; }

private:
  GetAddrInfoException() : code_(0) {}
  int code_;
};

class PktInfo;

class IpInfo {
public:
  // No address yet (family 0); assign one of the forms below.
  IpInfo() {}
  // A copy of a socket address of family AF_INET (sizeof(sockaddr_in)) or
  // AF_INET6 (sizeof(sockaddr_in6)); any other is a fatal assertion.
  IpInfo(const sockaddr* address, socklen_t length);
  // The any address (0.0.0.0 or ::) of family AF_INET or AF_INET6, or with
  // loopback the loopback address (127.0.0.1 or ::1), with port. Another
  // family is a fatal assertion.
  IpInfo(int port, bool loopback, int family);
  // The address of packet information with port; for an IPv6 link-local
  // address the scope is the packet's interface.
  IpInfo(const PktInfo& pktInfo, int port);

  IpInfo(const IpInfo& other) : addr_(other.addr_) {}
  IpInfo(IpInfo&& other) noexcept = default;
  IpInfo& operator=(const IpInfo& other);
  IpInfo& operator=(IpInfo&& other) noexcept;
  ~IpInfo() {}

  // The local (getsockname) or peer (getpeername) address of a socket;
  // throws plat::SystemException "getsockname" / "getpeername".
  static IpInfo fromSocket(int fd, bool local);
  // From numeric IPv4 or IPv6 text (brackets allowed) and a port; any other
  // text throws GetAddrInfoException for "getaddrinfo".
  //   fromNumericHost("[::1]", 80).endpointText() gives "[::1]::80".
  static IpInfo fromNumericHost(const char* text, int port);
  // From 4 or 16 address bytes and a port; another size is a fatal
  // assertion.
  static IpInfo fromBinAddr(const plat::MBuf<unsigned char>& bytes, int port);

  // AF_INET, AF_INET6, or 0 while empty.
  int family() const;
  // In host byte order.
  int port() const;
  // The 4 or 16 address bytes.
  plat::MBuf<unsigned char> binaryAddress() const;
  // Exactly 127.0.0.1 or ::1.
  bool isLoopback() const;
  // 169.254.0.0/16 or fe80::/10.
  bool isLinkLocal() const;
  // Every address byte 0.
  bool isAny() const;

  // Numeric host text without brackets ("192.0.2.1", "::1"), cached in the
  // object; throws GetAddrInfoException for "getnameinfo".
  const char* getNumericHost() const;
  // The endpoint text with the port in literal form ("192.0.2.1::443",
  // "[2001:db8::1]::443"), cached in the object.
  const char* endpointText() const;
  // "<host>::<port> (<name>)" for log lines; a null host gives the numeric
  // host.
  plat::String describe(const char* name, const char* host = nullptr) const;

  // Same port, family and address bytes (and for IPv6 the same scope and
  // flow information).
  bool operator==(const IpInfo& other) const;
  bool operator!=(const IpInfo& other) const { return !(*this == other); }
  // As operator== without the port.
  bool sameAddress(const IpInfo& other) const;

  // Makes the address size zero bytes for the system to fill (128: room for
  // any socket address); the cached texts are kept.
  void resetStorage(int size = 128);
  // The socket address bytes, for passing to and filling by the system.
  const sockaddr* sockAddr() const { return (const sockaddr*)addr_.data(); }
  sockaddr* sockAddr() { return (sockaddr*)addr_.data(); }
  socklen_t sockLen() const { return socklen_t(addr_.length()); }

private:
  // Asserts the family and the length of a socket address just taken in.
  void checkAddress(socklen_t len) const;

  plat::MBuf<unsigned char> addr_;
  mutable plat::String endpoint_;
  mutable plat::String numericHost_;
};

// A host name with its addresses; the name is bracketed when it is an IPv6
// literal ("[::1]").
struct HostAddresses {
  HostAddresses(const IpInfo& address, const char* host);
  HostAddresses(const std::vector<IpInfo>& addresses, const char* host);

  // True when some address of this list equals (port included) some
  // address of other; an empty list intersects nothing.
  bool intersects(const HostAddresses& other) const;

  std::vector<IpInfo> addresses;
  plat::String name;
};

// getaddrinfo, except that a service reading wholly as the number 0 (the
// empty text included) is left out and the port of every IPv4 and IPv6
// result set to 0. Returns the C library's code.
int getAddrInfo(const char* host, const char* service, const addrinfo* hints, addrinfo** result);

// The user text of a name-lookup failure: the translated text for
// EAI_AGAIN, EAI_NODATA and EAI_NONAME, else the exception's message.
const char* getAddrInfoErrorText(const GetAddrInfoException& e);

}  // namespace io
