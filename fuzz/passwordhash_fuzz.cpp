// Password-hash records, binary and text: the checks never throw or crash
// on malformed records. Records asking for more than 2000 rounds are left
// out, so that each input stays quick.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/crypto/PasswordHash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  if (size >= 7) {
    uint32_t rounds = uint32_t(data[3]) << 24 | uint32_t(data[4]) << 16 | uint32_t(data[5]) << 8 | data[6];
    if (rounds <= 2000) crypto::checkPasswordHash("pw", int(size), data);
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t dollar = text.find('$');
  if (dollar != std::string::npos && strtoll(text.c_str() + dollar + 1, nullptr, 10) <= 2000)
    crypto::checkPasswordHashText(text.c_str(), "pw");
  return 0;
}
