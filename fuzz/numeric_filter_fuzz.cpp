// The numeric input filter of edit fields over any text and range, compared
// with a plain 64-bit reference parse. Input: minimum and maximum as four
// little-endian bytes each, then the text (up to its first NUL).
// fuzz-link: mui xml
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/uilibs/mui/MuEdit.h"

namespace {

int32_t readInt32(const uint8_t* data) {
  uint32_t value = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                   uint32_t(data[3]) << 24;
  return int32_t(value);
}

// The rules written out directly: empty and a lone "-" (negative minimum)
// pass; otherwise an optional sign, digits without a leading zero, no "-0",
// and a value within the range.
bool reference(const std::string& text, int32_t minimum, int32_t maximum) {
  if (text.empty()) return true;
  if (text == "-") return minimum < 0;
  size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  std::string digits = text.substr(start);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  if (digits.size() > 1 && digits[0] == '0') return false;
  if (digits.size() > 18) return false;  // far beyond any int32
  int64_t value = std::stoll(digits);
  if (text[0] == '-') {
    if (value == 0) return false;
    value = -value;
  }
  return value >= minimum && value <= maximum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  int32_t minimum = readInt32(data);
  int32_t maximum = readInt32(data + 4);
  std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
  text.resize(strlen(text.c_str()));
  mui::MuEdit::NumericFilter filter(minimum, maximum);
  FUZZ_CHECK(filter.isValid(nullptr, text.c_str(), 0) == reference(text, minimum, maximum));
  return 0;
}
