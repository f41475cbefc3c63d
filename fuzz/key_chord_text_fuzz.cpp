// The display text of any 32-bit key chord value: no crash, and the text is
// valid UTF-8 that starts with the modifiers the value holds.
// fuzz-link: rfb
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rfb/Keysym.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t chord = 0;
  memcpy(&chord, data, size < sizeof chord ? size : sizeof chord);
  plat::DString text = rfb::keyChordText(chord);
  FUZZ_CHECK(plat::isValidUtf8(text.str()));
  FUZZ_CHECK(int(strlen(text.str())) == text.length());
  const char* p = text.str();
  const struct {
    uint32_t bit;
    const char* prefix;
  } modifiers[] = {{rfb::KeyChordCtrl, "Ctrl+"}, {rfb::KeyChordShift, "Shift+"},
                   {rfb::KeyChordAlt, "Alt+"}};
  for (const auto& m : modifiers) {
    if (chord & m.bit) {
      FUZZ_CHECK(strncmp(p, m.prefix, strlen(m.prefix)) == 0);
      p += strlen(m.prefix);
    }
  }
  FUZZ_CHECK((*p == 0) == ((chord & rfb::KeyChordKeysymMask) == 0));
  return 0;
}
