// Helpers shared by the BED tests: hex in and out, and decoding a document.
#pragma once

#include <string>
#include <vector>

#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedWriter.h"

namespace hosted {
namespace test {

inline std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string toHex(const uint8_t* p, int n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < n; i++) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

inline std::string encodeHex(const BedValue& value) {
  plat::MBuf<unsigned char> bytes = encodeBed(value);
  return toHex(bytes.data(), bytes.length());
}

}  // namespace test
}  // namespace hosted
