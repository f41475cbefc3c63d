/*
 * Checks io::IpInfo, the socket address value type, through its public surface. The tests cover
 * numeric text and binary bytes in, the text forms out (endpointText brackets IPv6 and joins host
 * and port with "::"), the loopback, any and link-local tests, and equality with and without the
 * port. They also cover copies, reading either end of a live socket, building from received packet
 * information, and the asserts on bad families and sizes. io::HostAddresses naming and
 * intersection close the file.
 */
#include "tqcore/base/io/IpInfo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tqcore/base/io/PktInfo.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/plat/UniqueFd.h"

namespace {

// Copies the listed bytes into an MBuf; the int cast matches the MBuf length parameter.
plat::MBuf<unsigned char> bytes(std::initializer_list<unsigned char> list) {
  return plat::MBuf<unsigned char>(list.begin(), int(list.size()));
}

TEST(io_IpInfo, NumericHostForms) {
  io::IpInfo v6 = io::IpInfo::fromNumericHost("[::1]", 80);
  EXPECT_EQ(v6.family(), AF_INET6);
  EXPECT_EQ(v6.port(), 80);
  EXPECT_TRUE(v6.isLoopback());
  EXPECT_STREQ(v6.getNumericHost(), "::1");
  EXPECT_STREQ(v6.endpointText(), "[::1]::80");
  // describe uses the numeric host without brackets, then the port, then the label in parentheses;
  // a given host name replaces the numeric host, as the next line shows.
  EXPECT_STREQ(v6.describe("conn").str(), "::1::80 (conn)");
  EXPECT_STREQ(v6.describe("conn", "h").str(), "h::80 (conn)");

  io::IpInfo v4 = io::IpInfo::fromNumericHost("192.0.2.1", 443);
  EXPECT_EQ(v4.family(), AF_INET);
  // sockLen follows the family: the IPv4 size here, the IPv6 size for fromBin6 below.
  EXPECT_EQ(v4.sockLen(), sizeof(sockaddr_in));
  EXPECT_FALSE(v4.isLoopback());
  EXPECT_STREQ(v4.endpointText(), "192.0.2.1::443");
  plat::MBuf<unsigned char> bin = v4.binaryAddress();
  ASSERT_EQ(bin.length(), 4);
  EXPECT_EQ(bin[0], 192);
  EXPECT_EQ(bin[3], 1);

  io::IpInfo fromBin = io::IpInfo::fromBinAddr(bytes({192, 0, 2, 1}), 8080);
  EXPECT_STREQ(fromBin.getNumericHost(), "192.0.2.1");
  EXPECT_EQ(fromBin.port(), 8080);
  // Sixteen bytes select IPv6; the run of zeros prints as "::" in the text.
  io::IpInfo fromBin6 = io::IpInfo::fromBinAddr(
      bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 443);
  EXPECT_STREQ(fromBin6.endpointText(), "[2001:db8::1]::443");
  EXPECT_EQ(fromBin6.sockLen(), sizeof(sockaddr_in6));
}

TEST(io_IpInfo, NamesAreNotNumericHosts) {
  // A name that is not numeric fails with the resolver code; str formats it as "getaddrinfo:
  // '<gai_strerror text>' (<code>)".
  try {
    io::IpInfo::fromNumericHost("host-a", 80);
    FAIL();
  } catch (const io::GetAddrInfoException& e) {
    char expected[256];
    snprintf(expected, sizeof(expected), "getaddrinfo: '%s' (%d)", gai_strerror(e.code()), e.code());
    EXPECT_STREQ(e.str(), expected);
    EXPECT_STREQ(e.typeName(), "GetAddrInfo");
  }
  // An IPv6 bracket that is never closed is also refused.
  EXPECT_THROW(io::IpInfo::fromNumericHost("[::1", 80), plat::Exception);
}

TEST(io_IpInfo, ErrorTextsForTheCommonLookupFailures) {
  // The texts below are checked only under the English locale.
  loc::LocaleSetter english("en");
  EXPECT_STREQ(io::getAddrInfoErrorText(io::GetAddrInfoException("getaddrinfo", EAI_NONAME)),
               "No such host is known");
  EXPECT_STREQ(io::getAddrInfoErrorText(io::GetAddrInfoException("getaddrinfo", EAI_AGAIN)),
               "Temporary name lookup failure");
  EXPECT_STREQ(io::getAddrInfoErrorText(io::GetAddrInfoException("getaddrinfo", EAI_NODATA)),
               "The requested name does not have an IP address");
  // Codes without a text of their own fall back to the exception's str.
  io::GetAddrInfoException other("getnameinfo", EAI_FAMILY);
  EXPECT_STREQ(io::getAddrInfoErrorText(other), other.str());
}

TEST(io_IpInfo, ServiceZeroGivesPortZero) {
  addrinfo hints = {};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_socktype = SOCK_STREAM;
  // Service "0", an empty service and "000" all give port 0 in every result.
  for (const char* service : {"0", "", "000"}) {
    addrinfo* result = nullptr;
    ASSERT_EQ(io::getAddrInfo("127.0.0.1", service, &hints, &result), 0) << service;
    for (addrinfo* ai = result; ai; ai = ai->ai_next)
      EXPECT_EQ(((sockaddr_in*)ai->ai_addr)->sin_port, 0) << service;
    freeaddrinfo(result);
  }
  addrinfo* result = nullptr;
  ASSERT_EQ(io::getAddrInfo("127.0.0.1", "80", &hints, &result), 0);
  EXPECT_EQ(ntohs(((sockaddr_in*)result->ai_addr)->sin_port), 80);
  freeaddrinfo(result);
}

TEST(io_IpInfo, AnyAndLoopbackForms) {
  // The flag picks loopback when true and the any address when false.
  io::IpInfo loop6(443, true, AF_INET6);
  EXPECT_STREQ(loop6.endpointText(), "[::1]::443");
  EXPECT_TRUE(loop6.isLoopback());
  EXPECT_FALSE(loop6.isAny());
  io::IpInfo any4(80, false, AF_INET);
  EXPECT_STREQ(any4.getNumericHost(), "0.0.0.0");
  EXPECT_TRUE(any4.isAny());
  EXPECT_STREQ(io::IpInfo(1, false, AF_INET6).getNumericHost(), "::");
  EXPECT_STREQ(io::IpInfo(1, true, AF_INET).getNumericHost(), "127.0.0.1");
}

TEST(io_IpInfo, LinkLocal) {
  for (const char* yes : {"169.254.1.1", "fe80::1", "febf::1"})
    EXPECT_TRUE(io::IpInfo::fromNumericHost(yes, 0).isLinkLocal()) << yes;
  for (const char* no : {"fec0::1", "169.253.0.1", "::1", "10.0.0.1"})
    EXPECT_FALSE(io::IpInfo::fromNumericHost(no, 0).isLinkLocal()) << no;
}

TEST(io_IpInfo, EqualityAndSameAddress) {
  io::IpInfo a = io::IpInfo::fromNumericHost("192.0.2.1", 80);
  io::IpInfo b = io::IpInfo::fromNumericHost("192.0.2.1", 81);
  // sameAddress ignores the port, while == also compares it.
  EXPECT_TRUE(a.sameAddress(b));
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == io::IpInfo::fromNumericHost("192.0.2.1", 80));

  io::IpInfo s1 = io::IpInfo::fromNumericHost("fe80::1", 80);
  io::IpInfo s2 = s1;
  ((sockaddr_in6*)s2.sockAddr())->sin6_scope_id = 2;
  EXPECT_FALSE(s1.sameAddress(s2));
  EXPECT_FALSE(s1 == s2);
  // Same bytes in the two families are different addresses.
  EXPECT_FALSE(io::IpInfo(80, false, AF_INET) == io::IpInfo(80, false, AF_INET6));
}

TEST(io_IpInfo, CopiesAndMovesKeepTheAddress) {
  io::IpInfo a = io::IpInfo::fromNumericHost("192.0.2.1", 80);
  EXPECT_STREQ(a.endpointText(), "192.0.2.1::80");
  io::IpInfo b = io::IpInfo::fromNumericHost("::1", 1);
  EXPECT_STREQ(b.endpointText(), "[::1]::1");
  // The assignment must replace the cached endpoint text along with the address.
  b = a;  // the cached text of the old address must not survive
  EXPECT_STREQ(b.endpointText(), "192.0.2.1::80");
  io::IpInfo c;
  c = std::move(b);
  EXPECT_STREQ(c.endpointText(), "192.0.2.1::80");
  EXPECT_TRUE(c == a);
}

TEST(io_IpInfo, FromSocketReadsBothEnds) {
  plat::UniqueFd listener(socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_TRUE(listener);
  // Loopback with port 0, so bind lets the system pick a free port.
  io::IpInfo any(0, true, AF_INET);
  ASSERT_EQ(bind(listener.get(), any.sockAddr(), any.sockLen()), 0);
  ASSERT_EQ(listen(listener.get(), 1), 0);
  // The second argument true reads the socket's own bound address; false reads the peer.
  io::IpInfo bound = io::IpInfo::fromSocket(listener.get(), true);
  EXPECT_TRUE(bound.isLoopback());
  EXPECT_NE(bound.port(), 0);

  plat::UniqueFd client(socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_EQ(connect(client.get(), bound.sockAddr(), bound.sockLen()), 0);
  // The client's peer is the listener's bound address and port.
  EXPECT_TRUE(io::IpInfo::fromSocket(client.get(), false) == bound);

  try {
    // A listening socket has no peer, so the peer lookup fails with ENOTCONN and the text
    // "getpeername: <strerror> (<errno>)".
    io::IpInfo::fromSocket(listener.get(), false);
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.errorNumber(), ENOTCONN);
    EXPECT_STREQ(e.str(), ("getpeername: " + std::string(strerror(ENOTCONN)) + " (" +
                           std::to_string(ENOTCONN) + ")").c_str());
  }
}

TEST(io_IpInfo, ResetStorageLeavesRoomForTheSystem) {
  io::IpInfo a = io::IpInfo::fromNumericHost("192.0.2.1", 80);
  // With no argument, the storage becomes 128 bytes with family 0, ready for a call that fills in
  // an address; an explicit 0 empties it.
  a.resetStorage();
  EXPECT_EQ(a.sockLen(), 128u);
  EXPECT_EQ(a.family(), 0);
  a.resetStorage(0);
  EXPECT_EQ(a.sockLen(), 0u);
}

TEST(io_IpInfoDeath, WrongFamiliesAndSizesAreFatal) {
  // Family 23 is neither AF_INET nor AF_INET6. The death messages are regexes, so their
  // parentheses are escaped.
  EXPECT_DEATH(io::IpInfo(80, false, 23), "Assertion 'family == AF_INET");
  EXPECT_DEATH(io::IpInfo::fromBinAddr(bytes({1, 2, 3, 4, 5}), 80),
               "Assertion 'binAddr.length\\(\\) == 4");
  sockaddr_in sin = {};
  sin.sin_family = AF_UNIX;
  EXPECT_DEATH(io::IpInfo((const sockaddr*)&sin, sizeof(sin)), "Assertion 'family\\(\\) == AF_INET");
}

// Packet information as a received message would carry it.
io::PktInfo pktInfo6(const char* address, int interfaceIndex) {
  // CMSG_SPACE adds the header and padding; alignas lets the CMSG macros read the buffer as
  // cmsghdr.
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
  msghdr message = {};
  message.msg_control = control;
  message.msg_controllen = sizeof(control);
  cmsghdr* c = CMSG_FIRSTHDR(&message);
  c->cmsg_level = IPPROTO_IPV6;
  c->cmsg_type = IPV6_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
  in6_pktinfo info = {};
  inet_pton(AF_INET6, address, &info.ipi6_addr);
  info.ipi6_ifindex = unsigned(interfaceIndex);
  memcpy(CMSG_DATA(c), &info, sizeof(info));
  io::PktInfo p;
  p.fromControl(message);
  return p;
}

TEST(io_IpInfo, FromPacketInformation) {
  // The interface index becomes the scope id only for the link-local address; the global one keeps
  // scope id 0.
  io::IpInfo linkLocal(pktInfo6("fe80::1", 3), 5353);
  EXPECT_EQ(((const sockaddr_in6*)linkLocal.sockAddr())->sin6_scope_id, 3u);
  EXPECT_EQ(linkLocal.port(), 5353);
  io::IpInfo global(pktInfo6("2001:db8::1", 3), 53);
  EXPECT_EQ(((const sockaddr_in6*)global.sockAddr())->sin6_scope_id, 0u);
  EXPECT_STREQ(global.endpointText(), "[2001:db8::1]::53");
}

TEST(io_HostAddresses, NameAndIntersection) {
  io::HostAddresses one(io::IpInfo::fromNumericHost("::1", 80), "::1");
  // A lone numeric IPv6 name is shown bracketed; the name "host-a" below is kept as given.
  EXPECT_STREQ(one.name.str(), "[::1]");
  io::HostAddresses two({io::IpInfo::fromNumericHost("192.0.2.1", 80),
                         io::IpInfo::fromNumericHost("::1", 80)},
                        "host-a");
  EXPECT_STREQ(two.name.str(), "host-a");
  // Intersection needs an equal address and port in both sets, so port 81 does not match and an
  // empty set matches nothing.
  EXPECT_TRUE(one.intersects(two));
  io::HostAddresses otherPort(io::IpInfo::fromNumericHost("::1", 81), "::1");
  EXPECT_FALSE(one.intersects(otherPort));
  io::HostAddresses none(std::vector<io::IpInfo>(), "x");
  EXPECT_FALSE(none.intersects(two));
  EXPECT_FALSE(two.intersects(none));
}

}  // namespace
