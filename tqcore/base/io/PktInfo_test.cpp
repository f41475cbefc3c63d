// Packet information of datagrams on loopback.
#include "tqcore/base/io/PktInfo.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace {

TEST(PktInfo, AReceivedIpv4DatagramReportsItsLocalAddress) {
  struct sockaddr_in sin = {};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to loopback with port 0 takes a free port; getsockname reads it back so the client can
  // send to it.
  plat::UniqueFd server(os::bindSocket(reinterpret_cast<struct sockaddr*>(&sin), sizeof sin,
                                       SOCK_DGRAM, false, false, false));
  socklen_t len = sizeof sin;
  getsockname(server.get(), reinterpret_cast<struct sockaddr*>(&sin), &len);
  // A fresh socket has delivery off, so the true result after setPktInfoEnabled shows the option
  // took effect.
  EXPECT_FALSE(io::PktInfo::isPktInfoEnabled(server.get(), AF_INET));
  io::PktInfo::setPktInfoEnabled(server.get(), AF_INET, true);
  EXPECT_TRUE(io::PktInfo::isPktInfoEnabled(server.get(), AF_INET));

  plat::UniqueFd client(os::socketCloexec(AF_INET, SOCK_DGRAM, 0));
  ASSERT_EQ(1, sendto(client.get(), "x", 1, 0, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin));

  char data;
  struct iovec iov = {&data, 1};
  alignas(struct cmsghdr) char control[64];
  struct msghdr msg = {};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  // Exactly one IPv4 record's space, the size controlSpace promises is enough.
  msg.msg_controllen = size_t(io::PktInfo::controlSpace(AF_INET));
  ASSERT_EQ(1, recvmsg(server.get(), &msg, 0));
  io::PktInfo info;
  info.fromControl(msg);
  ASSERT_EQ(AF_INET, info.family());
  const uint8_t loopback[4] = {127, 0, 0, 1};
  EXPECT_EQ(0, memcmp(loopback, info.addressBytes(), 4));

  // The answer goes out from that address.
  char out[64];
  struct msghdr reply = {};
  reply.msg_control = out;
  reply.msg_controllen = sizeof out;
  // toControl shrinks reply.msg_controllen to one record, so reading it back sees just that
  // record; for IPv4 only the source address is written, hence interface index 0.
  info.toControl(reply);
  io::PktInfo back;
  back.fromControl(reply);
  EXPECT_EQ(AF_INET, back.family());
  EXPECT_EQ(0, back.interfaceIndex());
}

TEST(PktInfo, TheFirstRecordWinsAndEmptyRecordsAreEqual) {
  alignas(struct cmsghdr) char control[128] = {};
  struct msghdr msg = {};
  msg.msg_control = control;
  // Room for both records, so CMSG_NXTHDR finds a second slot; the IPv6 record comes first and
  // wins although a well-formed IPv4 record follows.
  msg.msg_controllen = size_t(io::PktInfo::controlSpace(AF_INET6) + io::PktInfo::controlSpace(AF_INET));
  struct cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = IPPROTO_IPV6;
  c->cmsg_type = IPV6_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof(struct in6_pktinfo));
  struct in6_pktinfo v6 = {};
  v6.ipi6_addr = in6addr_loopback;
  memcpy(CMSG_DATA(c), &v6, sizeof v6);
  c = CMSG_NXTHDR(&msg, c);
  ASSERT_NE(nullptr, c);
  c->cmsg_level = IPPROTO_IP;
  c->cmsg_type = IP_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof(struct in_pktinfo));
  io::PktInfo info;
  info.fromControl(msg);
  EXPECT_EQ(AF_INET6, info.family());
  EXPECT_EQ(0, memcmp(&in6addr_loopback, info.addressBytes(), 16));

  io::PktInfo none, other;
  // Two empty values are equal, while an empty and a filled one differ by family alone.
  EXPECT_TRUE(io::PktInfo::equals(none, other));
  EXPECT_FALSE(io::PktInfo::equals(none, info));
  EXPECT_TRUE(io::PktInfo::equals(info, info));
  EXPECT_EQ(0, io::PktInfo::controlSpace(AF_UNIX));
  // EXPECT_DEATH runs the call in a child process and matches the assertion text, which contains
  // the checked expression.
  EXPECT_DEATH(none.addressBytes(), "family == AF_INET");
  // Descriptor -1 makes setsockopt fail, which must surface as SystemException.
  EXPECT_THROW(io::PktInfo::setPktInfoEnabled(-1, AF_INET, true), plat::SystemException);
}

}  // namespace
