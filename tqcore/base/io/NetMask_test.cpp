/*
 * Table-driven checks of io::NetMask: which addresses each mask text matches, which texts are
 * refused and with which message, and how accepted masks are written back and classed as any or
 * host masks. Each case loops over a plain array and tags failures with the mask text.
 */
#include "tqcore/base/io/NetMask.h"

#include <gtest/gtest.h>

#include "tqcore/base/io/IpInfo.h"

namespace {

TEST(io_NetMask, MatchesTable) {
  struct Case {
    const char* mask;
    const char* address;
    bool matches;
  };
  const Case cases[] = {
      {"10.0.0.0/8", "10.1.2.3", true},        {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.7", "192.168.1.7", true},    {"192.168.1.7", "192.168.1.8", false},
      {"fe80::/10", "fe80::1", true},          {"fe80::/10", "10.0.0.1", false},
      {"fe80::/10", "fec0::1", false},         {"", "10.0.0.1", true},
      {"", "::1", true},                       {"10", "10.200.0.1", false},
      {"10/8", "10.200.0.1", true},            {"10.1/16", "10.1.9.9", true},
      {"10.0.0.0/255.0.255.0", "10.9.0.9", true}, {"10.0.0.0/255.0.255.0", "10.9.1.9", false},
      {"0.0.0.0/0", "1.2.3.4", true},          {"0.0.0.0/0", "::1", false},
      {"10.0.0.0/008", "10.1.1.1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(io::NetMask(c.mask).matches(c.address), c.matches) << c.mask << " " << c.address;

  EXPECT_TRUE(io::NetMask("10.0.0.0/8").matches(io::IpInfo::fromNumericHost("10.0.0.9", 443)));
  // A host name is not a numeric address, so the lookup's own exception comes through, not
  // NetMask::Exception.
  EXPECT_THROW(io::NetMask("10.0.0.0/8").matches("host-a"), io::GetAddrInfoException);
}

TEST(io_NetMask, BadMasks) {
  struct Case {
    const char* mask;
    const char* message;
  };
  const Case cases[] = {
      {"10.0.0.0/33", "Bad IP mask"},           {"fe80::/129", "Bad IP mask"},
      {"10.0.0.0/", "Bad IP mask"},             {"10.0.0.0/x", "Bad IP mask"},
      {"10.0.0.0/99999999999999", "Bad IP mask"},
      {"10.0.0.0/ffff::", "Mismatched IP mask"}, {"fe80::/255.0.0.0", "Mismatched IP mask"},
      {"300.1.1.1/8", "Bad IP address/mask"},   {"/8", "Bad IP address/mask"},
      {"10..1", "Bad IP address/mask"},         {"10.1x", "Bad IP address/mask"},
      {"10.", "Bad IP address/mask"},           {"fe80::zz/10", "Bad IP address/mask"},
      {"10.0.0.0/255.300.0.0", "Bad IP address/mask"},
  };
  for (const Case& c : cases) {
    try {
      io::NetMask m(c.mask);
      ADD_FAILURE() << c.mask << " was accepted as " << m.text().str();
    } catch (const io::NetMask::Exception& e) {
      EXPECT_STREQ(e.str(), c.message) << c.mask;
      // NetMask::Exception sets no type name, so the message text is all callers see.
      EXPECT_STREQ(e.typeName(), "") << c.mask;
    }
  }
}

TEST(io_NetMask, TextAndKinds) {
  struct Case {
    const char* mask;
    const char* text;
    bool any, host;
  };
  const Case cases[] = {
      {"10.0.0.0/8", "10.0.0.0/8", false, false},
      {"10.1.2.3/255.255.0.0", "10.1.0.0/16", false, false},
      {"192.168.1.7", "192.168.1.7", false, true},
      {"10.0.0.0/255.0.255.0", "10.0.0.0/255.0.255.0", false, false},
      {"fe80::/10", "fe80::/10", false, false},
      {"0.0.0.0/0", "0.0.0.0/0", true, false},
      {"", "", true, false},
      {"10.1.2.3.4.5", "10.1.2.3", false, true},  // text after the fourth number is not read
      {"10.0.0.0/255.255.255.254", "10.0.0.0/31", false, false},
  };
  for (const Case& c : cases) {
    io::NetMask m(c.mask);
    EXPECT_STREQ(m.text().str(), c.text) << c.mask;
    EXPECT_EQ(m.isAnyMask(), c.any) << c.mask;
    EXPECT_EQ(m.isHostMask(), c.host) << c.mask;
  }
}

}  // namespace
