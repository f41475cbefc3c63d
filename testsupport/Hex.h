// Lower-case hexadecimal texts of bytes and of SHA-256 digests, as the
// stand-ins and records compare them. A test using sha256Hex links crypto.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/plat/MBuf.h"

namespace testsupport {

inline std::string toHex(const void* data, size_t length) {
  static const char digits[] = "0123456789abcdef";
  const uint8_t* p = static_cast<const uint8_t*>(data);
  std::string out;
  for (size_t i = 0; i < length; i++) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

inline std::string sha256Hex(const std::string& text) {
  plat::MBuf<unsigned char> digest;
  crypto::shaDigest(256, int(text.size()), text.data(), digest);
  return toHex(digest.data(), size_t(digest.length()));
}

}  // namespace testsupport
