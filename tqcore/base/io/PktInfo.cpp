/*
 * Wraps the IPv4 and IPv6 packet-information socket options and control messages. The static
 * methods switch delivery on a socket and size the control buffer; fromControl reads the first
 * matching record of a received message into a union, and toControl writes one record into an
 * outgoing message so the reply leaves from the same address. family_ is set only by fromControl
 * and picks which union member interfaceIndex, addressBytes and equals read, so an AF_UNSPEC value
 * has no meaningful address.
 */
#include "tqcore/base/io/PktInfo.h"

#include <cerrno>
#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"

namespace io {

namespace {

// Writes value as the one control message c of message.
template <typename T>
void putControl(struct msghdr& message, struct cmsghdr* c, int level, int type, const T& value) {
  // Writes at c and sets msg_controllen to exactly one record's space, replacing the caller's
  // buffer size, so the message carries just this record.
  c->cmsg_level = level;
  c->cmsg_type = type;
  c->cmsg_len = CMSG_LEN(sizeof value);
  memcpy(CMSG_DATA(c), &value, sizeof value);
  message.msg_controllen = CMSG_SPACE(sizeof value);
}

}  // namespace

bool PktInfo::isPktInfoEnabled(int fd, int family) {
  // Starts at 0 so families other than AF_INET and AF_INET6 return false without a system call.
  int on = 0;
  socklen_t len = sizeof on;
  if (family == AF_INET) {
    if (getsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, &len) < 0)
      throw plat::SystemException("getsockopt(IP_PKTINFO)", errno);
  } else if (family == AF_INET6) {
    if (getsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, &len) < 0)
      throw plat::SystemException("getsockopt(IPV6_RECVPKTINFO)", errno);
  }
  return on != 0;
}

void PktInfo::setPktInfoEnabled(int fd, int family, bool on) {
  int value = on ? 1 : 0;
  if (family == AF_INET) {
    if (setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &value, sizeof value) < 0)
      throw plat::SystemException("setsockopt(IP_PKTINFO)", errno);
  } else if (family == AF_INET6) {
    if (setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &value, sizeof value) < 0)
      throw plat::SystemException("setsockopt(IPV6_RECVPKTINFO)", errno);
  }
}

int PktInfo::controlSpace(int family) {
  if (family == AF_INET)
    return int(CMSG_SPACE(sizeof(struct in_pktinfo)));
  if (family == AF_INET6)
    return int(CMSG_SPACE(sizeof(struct in6_pktinfo)));
  return 0;
}

void PktInfo::fromControl(const struct msghdr& message) {
  family_ = AF_UNSPEC;
  // A buffer too small for one header is returned from early, leaving AF_UNSPEC.
  if (message.msg_controllen < sizeof(struct cmsghdr))
    return;
  // The CMSG macros take a non-const header; the loop only reads through it.
  struct msghdr& m = const_cast<struct msghdr&>(message);
  for (struct cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
    // Records whose length differs from the struct's are skipped, so memcpy never copies past a
    // short record.
    if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_PKTINFO &&
        c->cmsg_len == CMSG_LEN(sizeof(struct in6_pktinfo))) {
      family_ = AF_INET6;
      memcpy(&info_.v6, CMSG_DATA(c), sizeof info_.v6);
      return;
    }
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO &&
        c->cmsg_len == CMSG_LEN(sizeof(struct in_pktinfo))) {
      family_ = AF_INET;
      memcpy(&info_.v4, CMSG_DATA(c), sizeof info_.v4);
      return;
    }
  }
}

void PktInfo::toControl(struct msghdr& message) const {
  // With AF_UNSPEC nothing is written and msg_controllen keeps the caller's value.
  struct cmsghdr* c = CMSG_FIRSTHDR(&message);
  if (family_ == AF_INET6) {
    struct in6_pktinfo out = {};
    out.ipi6_addr = info_.v6.ipi6_addr;
    // A link-local address needs its interface to be unambiguous; other addresses leave the index
    // 0 so routing picks the interface.
    if (IN6_IS_ADDR_LINKLOCAL(&info_.v6.ipi6_addr))
      out.ipi6_ifindex = info_.v6.ipi6_ifindex;
    putControl(message, c, IPPROTO_IPV6, IPV6_PKTINFO, out);
  } else if (family_ == AF_INET) {
    struct in_pktinfo out = {};
    // The address the packet came to becomes the source of the answer.
    out.ipi_spec_dst = info_.v4.ipi_addr;
    putControl(message, c, IPPROTO_IP, IP_PKTINFO, out);
  }
}

int PktInfo::interfaceIndex() const {
  if (family_ == AF_INET)
    return info_.v4.ipi_ifindex;
  if (family_ == AF_INET6)
    return int(info_.v6.ipi6_ifindex);
  return 0;
}

const uint8_t* PktInfo::addressBytes() const {
  int family = family_;
  if (!(family == AF_INET || family == AF_INET6))
    plat::assertionFailed(PLAT_ASSERTION("family == AF_INET || family == AF_INET6"));
  if (family == AF_INET)
    return reinterpret_cast<const uint8_t*>(&info_.v4.ipi_addr);
  return reinterpret_cast<const uint8_t*>(&info_.v6.ipi6_addr);
}

bool PktInfo::equals(const PktInfo& a, const PktInfo& b) {
  if (a.family_ != b.family_)
    return false;
  // Two AF_UNSPEC values are equal without reading the union.
  if (a.family_ != AF_INET && a.family_ != AF_INET6)
    return true;
  // The families already match here, so a's address length serves for both.
  return a.interfaceIndex() == b.interfaceIndex() &&
         memcmp(a.addressBytes(), b.addressBytes(), size_t(a.addressLength())) == 0;
}

}  // namespace io
