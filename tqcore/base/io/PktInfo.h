// io::PktInfo: the local-address information of one datagram, which lets a
// datagram socket learn the address each packet was sent to (IP_PKTINFO,
// IPV6_RECVPKTINFO) and send its answer from that same address.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace io {

class PktInfo {
public:
  // Family AF_UNSPEC: no information.
  PktInfo() = default;

  // Whether fd delivers packet information for family (AF_INET or
  // AF_INET6; other families answer false). Throws plat::SystemException
  // "getsockopt(IP_PKTINFO)" or "getsockopt(IPV6_RECVPKTINFO)".
  static bool isPktInfoEnabled(int fd, int family);
  // Turns the delivery on or off; "setsockopt(IP_PKTINFO)" or
  // "setsockopt(IPV6_RECVPKTINFO)" on failure. Other families: nothing.
  static void setPktInfoEnabled(int fd, int family, bool on);
  // Control-buffer bytes needed for one record of family (0 for others).
  static int controlSpace(int family);

  // Takes the first packet-information record among the control messages
  // of a received message; none leaves the family AF_UNSPEC.
  void fromControl(const struct msghdr& message);
  // Writes one control message into message's control buffer (which must
  // hold controlSpace(family()) bytes) that sends from this address. The
  // interface index is kept for IPv6 link-local addresses only.
  void toControl(struct msghdr& message) const;

  int family() const { return family_; }
  int interfaceIndex() const;
  // The 4 or 16 address bytes; another family is a fatal assertion.
  const uint8_t* addressBytes() const;
  int addressLength() const { return family_ == AF_INET ? 4 : 16; }

  // Same family and, for IPv4 or IPv6, the same interface and address.
  static bool equals(const PktInfo& a, const PktInfo& b);

private:
  int family_ = AF_UNSPEC;
  union {
    struct in_pktinfo v4;
    struct in6_pktinfo v6;
  } info_ = {};
};

}  // namespace io
