// Key names (any bytes, valid UTF-8 or not): no crash, and the keysym is 0,
// a function key F1-F19, or the keysym of the name's one character, which
// leads back to a character.
// fuzz-link: rfb
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rfb/Keysym.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  std::string name(reinterpret_cast<const char*>(data), size);
  uint32_t keysym = rfb::keysymFromName(name.c_str());
  if (keysym == 0) return 0;
  if (keysym >= 0xFFBE && keysym <= 0xFFD0) {
    FUZZ_CHECK(name[0] == 'F' && name[1] >= '0' && name[1] <= '9');
    return 0;
  }
  uint32_t c = rfb::keysymToUcs(keysym);
  FUZZ_CHECK(c != 0);
  FUZZ_CHECK(rfb::ucsToKeysym(c) == keysym);
  return 0;
}
