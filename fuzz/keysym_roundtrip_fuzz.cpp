// Keysym to character and back: for a keysym of the table (chosen by the
// input) and for any 32-bit keysym with a character, ucsToKeysym of that
// character is the keysym's canonical form.
// fuzz-link: rfb
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rfb/Keysym.h"
#include "tqcore/base/rfb/KeysymTables.h"

namespace {

void checkRoundTrip(uint32_t keysym) {
  uint32_t c = rfb::keysymToUcs(keysym);
  if (c == 0) return;
  FUZZ_CHECK(rfb::ucsToKeysym(c) == rfb::canonicalKeysym(keysym));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t value = 0;
  memcpy(&value, data, size < sizeof value ? size : sizeof value);
  uint32_t tableKeysym = rfb::keysymUcsTable[value % rfb::keysymUcsTableSize][0];
  FUZZ_CHECK(rfb::keysymToUcs(tableKeysym) != 0);
  checkRoundTrip(tableKeysym);
  checkRoundTrip(value);
  checkRoundTrip(rfb::alternateKeysym(value));
  return 0;
}
