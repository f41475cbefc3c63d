// io::NetMask: a network given as "address/prefix", "address/mask" or a
// bare address, matched against numeric addresses. The HTTP client uses it
// for the entries of the proxy bypass list.
#pragma once

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/String.h"

namespace io {

class IpInfo;

class NetMask {
public:
  // A malformed mask: "Bad IP mask", "Bad IP address/mask" or "Mismatched
  // IP mask"; no type name.
  class Exception : public plat::Exception {
  public:
    explicit Exception(const char* text) : plat::Exception(text) {}
  };

  // Reads "10.0.0.0/8", "10.1.2.3/255.255.0.0", "fe80::/10" or a bare
  // address (all mask bits set). An IPv4 address may leave out trailing
  // numbers ("10" is 10.0.0.0); the empty text matches every address.
  // Throws NetMask::Exception.
  explicit NetMask(const char* text);

  // True when the numeric address text lies in the network; text that is
  // not a numeric address throws io::GetAddrInfoException.
  bool matches(const char* numericAddress) const;
  bool matches(const IpInfo& address) const;
  // Every mask bit clear (or the empty mask).
  bool isAnyMask() const;
  // Every mask bit set.
  bool isHostMask() const;
  // "10.0.0.0/8", "10.0.0.0/255.0.255.0" for a mask that is not a prefix,
  // the bare address for a host mask, "" for the empty mask.
  plat::String text() const;

private:
  bool matchesBytes(const unsigned char* address, int length) const;

  unsigned char network_[16] = {};
  unsigned char mask_[16] = {};
  int length_ = 0;  // 0 (no mask), 4 (IPv4) or 16 (IPv6)
};

}  // namespace io
