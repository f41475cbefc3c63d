// The element parser of the "Log" setting over any text: no crash, and an
// element with a destination has the parts the text holds.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/LogSrc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzQuietStderr();  // every malformed element is reported there
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  plat::LogElement e = plat::parseLogElement(text.c_str());
  if (e.dest) {
    std::string whole(text.c_str());
    FUZZ_CHECK(whole.compare(0, e.pattern.size() + 1, e.pattern + ":") == 0);
    FUZZ_CHECK(whole.compare(e.pattern.size() + 1, e.destName.size() + 1, e.destName + ":") == 0);
    FUZZ_CHECK(e.level >= 0);
  }
  return 0;
}
