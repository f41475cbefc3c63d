// Socket addresses, numeric host texts and the name-function errors.
#include "tqcore/base/io/IpInfo.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/IoTranslations.h"
#include "tqcore/base/io/PktInfo.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"

namespace io {

namespace {

// Builds and inspects io::IpInfo socket addresses, whose only data is the raw bytes in addr_.
// Accessors check family() and read those bytes as sockaddr_in or sockaddr_in6; an empty buffer
// reads as family 0. The numeric host and endpoint texts are computed on first request and cached,
// so anything that replaces addr_ must drop them, as copy assignment does. getAddrInfo and
// GetAddrInfoException wrap the C library's name functions, and getAddrInfoErrorText maps three of
// their codes to catalogue texts. The registered variable runs registerTranslations while this
// unit is initialised.
intptr_t registered = registerTranslations(0);

// Neither cast checks the buffer length; callers switch on family() first, so they cast only a
// buffer that holds that family's address.
const sockaddr_in* asV4(const plat::MBuf<unsigned char>& a) { return (const sockaddr_in*)a.data(); }
const sockaddr_in6* asV6(const plat::MBuf<unsigned char>& a) { return (const sockaddr_in6*)a.data(); }

}  // namespace

// The message reads "<function>: '<gai_strerror text>' (<code>)"; the code's number is whatever
// the C library defines.
GetAddrInfoException::GetAddrInfoException(const char* function, int code) : code_(code) {
  appendMessagef("%s: '%s' (%d)", function, gai_strerror(code), code);
  setTypeName("GetAddrInfo");
}

// Builds through the private default constructor, so gai_strerror is never called and the given
// message is kept exactly as passed.
GetAddrInfoException GetAddrInfoException::fromMessage(int code, const char* message) {
  GetAddrInfoException e;
  e.code_ = code;
  e.appendMessage(message);
  e.setTypeName("GetAddrInfo");
  return e;
}

// The bytes are copied first and only then checked, so a wrong family or length fails the
// assertion rather than returning.
IpInfo::IpInfo(const sockaddr* address, socklen_t length) {
  os::initSockets();
  addr_.assign((const unsigned char*)address, int(length));
  checkAddress(length);
}

IpInfo::IpInfo(int port, bool loopback, int family) {
  os::initSockets();
  PLAT_ASSERT(family == AF_INET || family == AF_INET6);
  if (family == AF_INET) {
    addr_.resize(sizeof(sockaddr_in));
    sockaddr_in* sin = (sockaddr_in*)addr_.data();
    sin->sin_family = AF_INET;
    // The port is cut to 16 bits before conversion, so 65536 becomes port 0 and 65537 becomes 1.
    sin->sin_port = htons(uint16_t(port));
    if (loopback) sin->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  } else {
    addr_.resize(sizeof(sockaddr_in6));
    sockaddr_in6* sin6 = (sockaddr_in6*)addr_.data();
    sin6->sin6_family = AF_INET6;
    sin6->sin6_port = htons(uint16_t(port));
    if (loopback) sin6->sin6_addr = in6addr_loopback;
  }
}

IpInfo::IpInfo(const PktInfo& pktInfo, int port)
    : IpInfo(fromBinAddr(plat::MBuf<unsigned char>(pktInfo.addressBytes(), pktInfo.addressLength()),
                         port)) {
  // An IPv6 link-local address only makes sense together with an interface, so the packet's
  // interface index becomes the scope; IPv4 and other IPv6 addresses keep the scope fromBinAddr
  // gave them.
  if (family() == AF_INET6 && isLinkLocal())
    ((sockaddr_in6*)addr_.data())->sin6_scope_id = uint32_t(pktInfo.interfaceIndex());
}

IpInfo& IpInfo::operator=(const IpInfo& other) {
  if (this != &other) {
    addr_ = other.addr_;
    // The cached texts belong to the old address, so both are dropped and later rebuilt from the
    // new one; the move below takes them along because they match the moved address.
    endpoint_.reset();
    numericHost_.reset();
  }
  return *this;
}

IpInfo& IpInfo::operator=(IpInfo&& other) noexcept {
  if (this != &other) {
    addr_ = std::move(other.addr_);
    endpoint_ = std::move(other.endpoint_);
    numericHost_ = std::move(other.numericHost_);
  }
  return *this;
}

void IpInfo::checkAddress(socklen_t len) const {
  PLAT_ASSERT(family() == AF_INET || family() == AF_INET6);
  PLAT_ASSERT(len == sizeof(sockaddr_in) || len == sizeof(sockaddr_in6));
}

IpInfo IpInfo::fromSocket(int fd, bool local) {
  os::initSockets();
  // The buffer starts zeroed, and getsockname or getpeername may report a length larger than the
  // buffer when they truncate; clamping to 128 keeps the copy inside the buffer, and the
  // constructor then asserts the length.
  unsigned char buf[128] = {};
  socklen_t slen = sizeof(buf);
  int rc = local ? getsockname(fd, (sockaddr*)buf, &slen) : getpeername(fd, (sockaddr*)buf, &slen);
  if (rc < 0) throw plat::SystemException(local ? "getsockname" : "getpeername", errno);
  if (slen > sizeof(buf)) slen = sizeof(buf);
  return IpInfo((const sockaddr*)buf, slen);
}

// AI_NUMERICHOST stops any name lookup, so "example.org" fails with an error code; AF_UNSPEC
// accepts either family, and only the first result is used. Port 0 goes through getAddrInfo's
// zero-service path, which lists results without a service and then sets every port to 0.
IpInfo IpInfo::fromNumericHost(const char* text, int port) {
  os::initSockets();
  plat::String host = unbracketHost(text);
  char service[16];
  snprintf(service, sizeof(service), "%d", port);
  addrinfo hints = {};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  int code = getAddrInfo(host.str(), service, &hints, &result);
  if (code != 0) throw GetAddrInfoException("getaddrinfo", code);
  IpInfo info;
  info.addr_.assign((const unsigned char*)result->ai_addr, int(result->ai_addrlen));
  freeaddrinfo(result);
  info.checkAddress(info.sockLen());
  return info;
}

IpInfo IpInfo::fromBinAddr(const plat::MBuf<unsigned char>& binAddr, int port) {
  os::initSockets();
  PLAT_ASSERT(binAddr.length() == 4 || binAddr.length() == 16);
  IpInfo info;
  if (binAddr.length() == 4) {
    info.addr_.resize(sizeof(sockaddr_in));
    sockaddr_in* sin = (sockaddr_in*)info.addr_.data();
    sin->sin_family = AF_INET;
    sin->sin_port = htons(uint16_t(port));
    memcpy(&sin->sin_addr, binAddr.data(), 4);
  } else {
    info.addr_.resize(sizeof(sockaddr_in6));
    sockaddr_in6* sin6 = (sockaddr_in6*)info.addr_.data();
    sin6->sin6_family = AF_INET6;
    sin6->sin6_port = htons(uint16_t(port));
    memcpy(&sin6->sin6_addr, binAddr.data(), 16);
  }
  return info;
}

int IpInfo::family() const {
  // A buffer too short to hold a family, as for a default-built IpInfo, gives 0, and port,
  // binaryAddress and isLoopback then take their default branches.
  if (addr_.length() < int(sizeof(sa_family_t))) return 0;
  return sockAddr()->sa_family;
}

int IpInfo::port() const {
  switch (family()) {
    case AF_INET: return ntohs(asV4(addr_)->sin_port);
    case AF_INET6: return ntohs(asV6(addr_)->sin6_port);
    default: return 0;
  }
}

plat::MBuf<unsigned char> IpInfo::binaryAddress() const {
  switch (family()) {
    case AF_INET: return plat::MBuf<unsigned char>((const unsigned char*)&asV4(addr_)->sin_addr, 4);
    case AF_INET6: return plat::MBuf<unsigned char>((const unsigned char*)&asV6(addr_)->sin6_addr, 16);
    default: return plat::MBuf<unsigned char>();
  }
}

bool IpInfo::isLoopback() const {
  switch (family()) {
    case AF_INET: return asV4(addr_)->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
    case AF_INET6: return IN6_IS_ADDR_LOOPBACK(&asV6(addr_)->sin6_addr);
    default: return false;
  }
}

bool IpInfo::isLinkLocal() const {
  plat::MBuf<unsigned char> a = binaryAddress();
  // fe80::/10 means the first byte is 0xFE and the top two bits of the second are 10: 0x80 & 0xC0
  // is 0x80, so fe80:: matches, while 0xC0 & 0xC0 is 0xC0, so fec0:: does not.
  if (a.length() == 16) return a[0] == 0xFE && (a[1] & 0xC0) == 0x80;
  if (a.length() == 4) return a[0] == 169 && a[1] == 254;
  return false;
}

bool IpInfo::isAny() const {
  // An empty IpInfo has no address bytes, so the loop never runs and it counts as the any address.
  for (unsigned char b : binaryAddress())
    if (b != 0) return false;
  return true;
}

const char* IpInfo::getNumericHost() const {
  // Computed once per object and then reused; resetStorage does not clear the cache, so the text
  // outlives an address refilled by the system.
  if (numericHost_.isNull()) {
    char host[1025];
    int code = getnameinfo(sockAddr(), sockLen(), host, sizeof(host), nullptr, 0, NI_NUMERICHOST);
    if (code != 0) throw GetAddrInfoException("getnameinfo", code);
    numericHost_.assign(host);
  }
  return numericHost_.str();
}

const char* IpInfo::endpointText() const {
  // Built from the cached numeric host, so it is cached alongside it and reset at the same points.
  if (endpoint_.isNull()) endpoint_ = formatEndpointName(getNumericHost(), port(), -1, -1);
  return endpoint_.str();
}

plat::String IpInfo::describe(const char* name, const char* host) const {
  return plat::String::format("%s::%d (%s)", host ? host : getNumericHost(), port(), name ? name : "");
}

bool IpInfo::sameAddress(const IpInfo& other) const {
  if (family() != other.family()) return false;
  switch (family()) {
    case AF_INET:
      return asV4(addr_)->sin_addr.s_addr == asV4(other.addr_)->sin_addr.s_addr;
    case AF_INET6: {
      const sockaddr_in6* a = asV6(addr_);
      const sockaddr_in6* b = asV6(other.addr_);
      // The scope and flow information are compared too, so the same link-local address on two
      // interfaces is not the same address.
      return memcmp(&a->sin6_addr, &b->sin6_addr, 16) == 0 && a->sin6_scope_id == b->sin6_scope_id &&
             a->sin6_flowinfo == b->sin6_flowinfo;
    }
    default:
      // Reached only when both families are equal and unknown, so two empty IpInfo objects compare
      // equal.
      return true;
  }
}

bool IpInfo::operator==(const IpInfo& other) const {
  return port() == other.port() && sameAddress(other);
}

void IpInfo::resetStorage(int size) {
  os::initSockets();
  // Clearing first makes the resize start from zero bytes; the cached texts are left untouched.
  addr_.clear();
  addr_.resize(size);
}

HostAddresses::HostAddresses(const IpInfo& address, const char* host)
    : addresses(1, address), name(bracketHost(host)) {}

HostAddresses::HostAddresses(const std::vector<IpInfo>& list, const char* host)
    : addresses(list), name(bracketHost(host)) {}

// Checks every pair, port included, so n by m comparisons; an empty list on either side gives
// false.
bool HostAddresses::intersects(const HostAddresses& other) const {
  for (const IpInfo& a : addresses)
    for (const IpInfo& b : other.addresses)
      if (a == b) return true;
  return false;
}

int getAddrInfo(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
  bool zero = true;
  if (service) {
    // Any service made only of '0' characters counts as zero: "0", "000" and "" all do, "10" does
    // not.
    for (const char* p = service; *p; p++)
      if (*p != '0') zero = false;
  }
  if (!zero || !service) return getaddrinfo(host, service, hints, result);
  // The zero service is left out of the call, and each IPv4 and IPv6 result's port is then set to
  // 0 by hand; other families are left as returned.
  int code = getaddrinfo(host, nullptr, hints, result);
  if (code != 0) return code;
  for (addrinfo* ai = *result; ai; ai = ai->ai_next) {
    if (ai->ai_family == AF_INET)
      ((sockaddr_in*)ai->ai_addr)->sin_port = 0;
    else if (ai->ai_family == AF_INET6)
      ((sockaddr_in6*)ai->ai_addr)->sin6_port = 0;
  }
  return 0;
}

const char* getAddrInfoErrorText(const GetAddrInfoException& e) {
  // Registering here as well means the texts exist even when this runs before the static
  // initialisers of this unit.
  registerTranslations(0);
  switch (e.code()) {
    case EAI_AGAIN: return LOC_TR("io_error_eai_again");
    case EAI_NODATA: return LOC_TR("io_error_eai_nodata");
    case EAI_NONAME: return LOC_TR("io_error_eai_noname");
    default: return e.str();
  }
}

}  // namespace io
