// BED documents from the hosted service: no crash, failures only as
// plat::Exception, and a decoded tree encodes to bytes that decode and
// encode to the same bytes again. The text form and the exact-bytes lookup
// of a map value run over the same input.
// fuzz-link: hosted
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedText.h"
#include "libs/hosted/BedWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  hosted::BedText text(data, int(size), nullptr);
  FUZZ_CHECK(text.str() != nullptr);
  try {
    const uint8_t* value = nullptr;
    int length = 0;
    hosted::findBedMapValue(data, int(size), "a", &value, &length);
    FUZZ_CHECK(value >= data && length > 0 && value + length <= data + size);
  } catch (const plat::Exception&) {
  }
  hosted::BedPtr root;
  try {
    hosted::BedReader reader(data, int(size));
    root = reader.read(nullptr, false);
  } catch (const plat::Exception&) {
    return 0;
  }
  plat::MBuf<unsigned char> once = hosted::encodeBed(*root);
  hosted::BedReader again(once.data(), once.length());
  plat::MBuf<unsigned char> twice = hosted::encodeBed(*again.read(nullptr, false));
  FUZZ_CHECK(once.length() == twice.length() && memcmp(once.data(), twice.data(), size_t(once.length())) == 0);
  return 0;
}
