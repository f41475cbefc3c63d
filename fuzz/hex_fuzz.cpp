// Hexadecimal decoding of any text: no crash; whatever decodes is written
// back as the same digits in lower case, and hexToBytes agrees with
// hexToBin on the digits it accepts.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* digits = text.c_str();
  plat::MBuf<unsigned char> bytes;
  bool decoded = plat::hexToBin(digits, bytes);

  // hexToBytes of as many bytes as the text could hold never reads past
  // the first non-digit and agrees with hexToBin where both succeed.
  size_t textLen = strlen(digits);
  int n = int(textLen / 2);
  std::vector<unsigned char> direct(size_t(n) + 1);
  bool directOk = plat::hexToBytes(digits, n, direct.data());
  if (textLen % 2 == 0) FUZZ_CHECK(directOk == decoded);

  if (!decoded) {
    FUZZ_CHECK(bytes.empty());
    return 0;
  }
  FUZZ_CHECK(size_t(bytes.length()) * 2 == textLen);
  FUZZ_CHECK(n == 0 || memcmp(direct.data(), bytes.data(), size_t(n)) == 0);
  std::string lower(digits);
  for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
  FUZZ_CHECK(lower == plat::binToHex(bytes.data(), bytes.length()).str());
  return 0;
}
