// Lower-case hexadecimal texts of bytes and of SHA-256 digests, as the
// stand-ins and records compare them, and random secrets for tests to plant
// and look for. A test using sha256Hex links crypto.
#pragma once

#include <fcntl.h>
#include <unistd.h>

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

// prefix and 24 random hexadecimal digits: a secret no text holds by chance
// ("tok-3f0a..."). Empty when /dev/urandom cannot be read.
inline std::string randomSecret(const std::string& prefix) {
  unsigned char bytes[12] = {};
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  bool read12 = fd >= 0 && read(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes);
  if (fd >= 0) close(fd);
  return read12 ? prefix + toHex(bytes, sizeof bytes) : std::string();
}

}  // namespace testsupport
