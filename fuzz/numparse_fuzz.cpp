// Checked integer parsing of any text in the usual bases: no crash; what is
// accepted is what the C library reads, within range, and a whole-text
// parse gives a value that prints back to a text parsing to the same.
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/NumParse.h"

namespace {

void checkPrefixForms(const char* text, int base) {
  errno = 1234;
  const char* c = text;
  int i = 0;
  if (plat::strToInt(i, c, base)) {
    char* ref;
    long long v = strtoll(text, &ref, base);
    FUZZ_CHECK(v == i && ref == c);
  }
  c = text;
  unsigned u = 0;
  if (plat::strToUInt(u, c, base)) {
    char* ref;
    unsigned long long v = strtoull(text, &ref, base);
    FUZZ_CHECK(v == u && ref == c);
  }
  c = text;
  int64_t s64 = 0;
  if (plat::strToS64(s64, c, base)) FUZZ_CHECK(c > text);
  c = text;
  uint64_t u64 = 0;
  if (plat::strToU64(u64, c, base)) FUZZ_CHECK(c > text);
  FUZZ_CHECK(errno == 1234);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int base : {0, 8, 10, 16, 36}) checkPrefixForms(text.c_str(), base);

  try {
    int v = plat::parseInt(text.c_str(), 10, nullptr, -1000, 1000);
    FUZZ_CHECK(v >= -1000 && v <= 1000);
    FUZZ_CHECK(plat::parseInt(std::to_string(v).c_str(), 10) == v);
  } catch (const plat::Exception&) {
  }
  try {
    int64_t v = plat::parseS64(text.c_str(), 0);
    char printed[32];
    snprintf(printed, sizeof printed, "%" PRId64, v);
    FUZZ_CHECK(plat::parseS64(printed, 10) == v);
  } catch (const plat::Exception&) {
  }
  try {
    uint64_t v = plat::parseU64(text.c_str(), 16);
    char printed[32];
    snprintf(printed, sizeof printed, "%" PRIx64, v);
    FUZZ_CHECK(plat::parseU64(printed, 16) == v);
  } catch (const plat::Exception&) {
  }
  try {
    plat::parseUInt(text.c_str(), 0, "bad", 5, 50);
  } catch (const plat::Exception&) {
  }
  return 0;
}
