// Network masks: parsing, matching and writing.
#include "tqcore/base/io/NetMask.h"

#include <cstring>
#include <string>

#include "tqcore/base/io/IpInfo.h"

namespace io {

namespace {

// One text for every address failure, whether the family, a number or a separator is at fault.
const char kBadAddress[] = "Bad IP address/mask";

// Reads an address of either family into bytes; returns its length (4 or
// 16). IPv4 text is up to four numbers 0..255 joined by "." (missing
// trailing ones are 0; anything after the fourth is not read).
int readAddress(const std::string& text, unsigned char (&bytes)[16]) {
  // Zeroing first makes missing trailing IPv4 numbers and the bytes past a four-byte address read
  // as 0, so "10" yields 10.0.0.0.
  memset(bytes, 0, sizeof(bytes));
  // Any colon selects IPv6; lookup failures are rewrapped so callers catch only
  // NetMask::Exception, and a result that is not 16 bytes is refused too.
  if (text.find(':') != std::string::npos) {
    plat::MBuf<unsigned char> bin;
    try {
      bin = IpInfo::fromNumericHost(text.c_str(), 0).binaryAddress();
    } catch (const plat::Exception&) {
      throw NetMask::Exception(kBadAddress);
    }
    if (bin.length() != 16) throw NetMask::Exception(kBadAddress);
    memcpy(bytes, bin.data(), 16);
    return 16;
  }
  const char* p = text.c_str();
  for (int i = 0; i < 4; i++) {
    // Each number must begin with a digit, so "", "10..1" and "10." all fail here.
    if (*p < '0' || *p > '9') throw NetMask::Exception(kBadAddress);
    int value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + (*p++ - '0');
      // Checked per digit, so "300" fails at its third digit and long digit runs cannot overflow
      // value.
      if (value > 255) throw NetMask::Exception(kBadAddress);
    }
    bytes[i] = (unsigned char)value;
    // Stops after the fourth number, leaving any further text unread, or at the end of the text;
    // otherwise only a dot may follow, so "10.1x" fails.
    if (i == 3 || !*p) break;
    if (*p++ != '.') throw NetMask::Exception(kBadAddress);
  }
  return 4;
}

// Sets the top prefix bits of mask[0..length).
void prefixMask(unsigned char* mask, int length, unsigned prefix) {
  for (int i = 0; i < length; i++) {
    // Example for prefix 10: byte 0 has 10 bits left and gets 0xFF, byte 1 has 2 and gets 0xFF<<6
    // truncated to 0xC0, later bytes go negative and get 0.
    int bits = int(prefix) - 8 * i;
    mask[i] = bits >= 8 ? 0xFF : bits <= 0 ? 0 : (unsigned char)(0xFF << (8 - bits));
  }
}

// The prefix length of a mask that is a run of one bits followed only by
// zero bits, or -1.
int prefixLength(const unsigned char* mask, int length) {
  int prefix = 0;
  int i = 0;
  for (; i < length && mask[i] == 0xFF; i++) prefix += 8;
  if (i < length) {
    unsigned char b = mask[i++];
    while (b & 0x80) {
      prefix++;
      b = (unsigned char)(b << 1);
    }
    if (b) return -1;
  }
  for (; i < length; i++)
    if (mask[i]) return -1;
  return prefix;
}

plat::String numericText(const unsigned char* bytes, int length) {
  return plat::String(IpInfo::fromBinAddr(plat::MBuf<unsigned char>(bytes, length), 0).getNumericHost());
}

}  // namespace

NetMask::NetMask(const char* text) {
  // Null or empty text keeps length_ 0, which matchesBytes treats as matching every address.
  if (!text || !*text) return;
  std::string all(text);
  size_t slash = all.find('/');
  int length = readAddress(all.substr(0, slash), network_);

  if (slash == std::string::npos) {
    memset(mask_, 0xFF, size_t(length));
  } else {
    std::string maskText = all.substr(slash + 1);
    // A suffix without '.' or ':' is a prefix length; the per-digit bound against 8*length refuses
    // "/33" and "/99999999999999" before overflow, and "/008" reads as 8.
    if (maskText.find_first_of(".:") == std::string::npos) {
      unsigned prefix = 0;
      if (maskText.empty()) throw Exception("Bad IP mask");
      for (char c : maskText) {
        if (c < '0' || c > '9') throw Exception("Bad IP mask");
        prefix = prefix * 10 + unsigned(c - '0');
        if (prefix > unsigned(8 * length)) throw Exception("Bad IP mask");
      }
      prefixMask(mask_, length, prefix);
    } else {
      // A dotted or colon mask must be the same family as the address, so an IPv6 mask on an IPv4
      // address is refused.
      if (readAddress(maskText, mask_) != length) throw Exception("Mismatched IP mask");
    }
  }
  for (int i = 0; i < length; i++) network_[i] &= mask_[i];
  length_ = length;
}

bool NetMask::matchesBytes(const unsigned char* address, int length) const {
  if (length_ == 0) return true;
  // A length mismatch fails even for a /0 mask, so IPv4 masks never match IPv6 addresses.
  if (length != length_) return false;
  for (int i = 0; i < length_; i++)
    if ((address[i] & mask_[i]) != network_[i]) return false;
  return true;
}

bool NetMask::matches(const char* numericAddress) const {
  return matches(IpInfo::fromNumericHost(numericAddress, 0));
}

bool NetMask::matches(const IpInfo& address) const {
  plat::MBuf<unsigned char> bin = address.binaryAddress();
  return matchesBytes(bin.data(), bin.length());
}

// An empty mask skips the loop and counts as any.
bool NetMask::isAnyMask() const {
  for (int i = 0; i < length_; i++)
    if (mask_[i]) return false;
  return true;
}

bool NetMask::isHostMask() const {
  if (length_ == 0) return false;
  for (int i = 0; i < length_; i++)
    if (mask_[i] != 0xFF) return false;
  return true;
}

plat::String NetMask::text() const {
  if (length_ == 0) return plat::String("");
  plat::String out = numericText(network_, length_);
  // Order of forms: bare address for a host mask, /prefix when the mask is one run of ones, else
  // the mask written as an address.
  if (isHostMask()) return out;
  int prefix = prefixLength(mask_, length_);
  if (prefix >= 0) return plat::String::format("%s/%d", out.str(), prefix);
  return plat::String::format("%s/%s", out.str(), numericText(mask_, length_).str());
}

}  // namespace io
