// Colour names: any text given to the colour look-ups. Beyond "no crash":
// every answer is a colour with components 0-255, and a "#rrggbb" text
// that parses gives back its own digits.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Colors.h"

namespace {

bool inRange(const plat::Color& c) {
  return c.red >= 0 && c.red <= 255 && c.green >= 0 && c.green <= 255 && c.blue >= 0 && c.blue <= 255;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  const char* n = name.c_str();
  plat::Color c;
  if (plat::parseHexColor(n, c)) {
    char back[8];
    snprintf(back, sizeof(back), "#%02x%02x%02x", c.red, c.green, c.blue);
    plat::Color again;
    FUZZ_CHECK(plat::parseHexColor(back, again) && again == c);
  } else {
    FUZZ_CHECK(c == plat::Color());
  }
  if (plat::getColor(n, c)) FUZZ_CHECK(inRange(c));
  FUZZ_CHECK(inRange(plat::getColorOrFallback(n, n)));
  return 0;
}
