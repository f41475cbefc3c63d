// Base64 decoding of any text: no crash, and whatever decodes is written
// back in both alphabets to text that decodes to the same bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  plat::MBuf<unsigned char> bytes;
  if (!plat::base64Decode(text.c_str(), bytes)) {
    FUZZ_CHECK(bytes.empty());
    return 0;
  }
  for (bool urlSafe : {false, true}) {
    plat::String encoded = plat::base64Encode(bytes.data(), bytes.length(), urlSafe);
    plat::MBuf<unsigned char> again;
    FUZZ_CHECK(plat::base64Decode(encoded.str(), again));
    FUZZ_CHECK(again.length() == bytes.length());
    FUZZ_CHECK(bytes.length() == 0 || memcmp(again.data(), bytes.data(), size_t(bytes.length())) == 0);
  }
  return 0;
}
