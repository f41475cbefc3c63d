// Security-type lists ("SecurityTypes" texts): no crash, and every number
// parsed is one the table names.
// fuzz-link: rfblib
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/libs/rfb/SecTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<int> types;
  rfb::parseSecTypes(text.c_str(), types);
  for (int type : types) FUZZ_CHECK(rfb::secTypeName(type).str()[0] != '[');
  return 0;
}
