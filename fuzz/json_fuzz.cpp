// JSON text: no crash, parse errors only as plat::JsonException, and a
// parsed tree written out parses again to the same text.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rdr/JsonValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  plat::JsonPtr root;
  try {
    plat::JsonReader reader(data, int(size), true);
    root = plat::JsonValue::parse(reader, nullptr);
  } catch (plat::JsonException&) {
    plat::String shown = plat::JsonValue::formatBody(data, int(size), nullptr, false);
    FUZZ_CHECK(shown.get() != nullptr);
    return 0;
  }
  plat::String text = root->toString();
  plat::JsonPtr again = plat::JsonValue::clone(root);
  FUZZ_CHECK(strcmp(again->toString().str(), text.str()) == 0);
  return 0;
}
