// HTTP dates as servers send them ("Date", "Retry-After", "Expires"): no
// crash; the throwing and the testing parser agree; a date that parses
// lies within the years 100 to 9999 (two-digit years are 19xx).
// fuzz-link: http
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/http/HttpDate.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 128) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  int64_t ticks = 0;
  bool parsed = http::tryParseHttpDate(text.c_str(), ticks);
  try {
    FUZZ_CHECK(http::parseHttpDate(text.c_str()) == ticks && parsed);
  } catch (const plat::Exception&) {
    FUZZ_CHECK(!parsed);
  }
  if (parsed) {
    FUZZ_CHECK(ticks >= plat::makeTime(100, 1, 1, 0, 0, 0));
    FUZZ_CHECK(ticks < plat::makeTime(10000, 1, 1, 0, 0, 0));
  }
  return 0;
}
