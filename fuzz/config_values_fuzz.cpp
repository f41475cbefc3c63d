// The value parser of every configuration parameter type over any text:
// no crash; a refused text changes nothing; an accepted one gives a value
// whose text form is accepted again and gives the same text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"

namespace {

const char* const Colours[] = {"red", "green", "Blue", nullptr};
const unsigned char Key[] = {0xde, 0xad};

// A fresh parameter of kind i (0 to 5) in cfg.
plat::ConfigParameter* makeParam(plat::Configuration& cfg, int i) {
  switch (i) {
    case 0: return cfg.addBoolParam("P", "Fuzz", false, false);
    case 1: return cfg.addIntParam("P", "Fuzz", 3, false, -5000, 70000);
    case 2: return cfg.addStringParam("P", "Fuzz", "x", false);
    case 3: return cfg.addEnumParam("P", "Fuzz", "green", Colours, false);
    case 4: return cfg.addBinaryParam("P", "Fuzz", Key, sizeof Key, false);
    default: return cfg.addS64Param("P", "Fuzz", -2, false);
  }
}

std::string text(const plat::ConfigParameter* p) {
  plat::String v = p->getValueStr();
  return v.isNull() ? "<null>" : v.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  for (int kind = 0; kind < 6; kind++) {
    plat::Configuration cfg("Fuzz");
    cfg.setChangeLogging(false);
    plat::ConfigParameter* p = makeParam(cfg, kind);
    std::string before = text(p);
    bool accepted = false;
    try {
      accepted = p->setParam(input.c_str(), 10);
    } catch (const plat::BadUtf8&) {
    }
    if (!accepted) {
      FUZZ_CHECK(text(p) == before);
      continue;
    }
    std::string value = text(p);
    plat::Configuration other("Fuzz2");
    other.setChangeLogging(false);
    plat::ConfigParameter* q = makeParam(other, kind);
    FUZZ_CHECK(q->setParam(value.c_str(), 10));
    FUZZ_CHECK(text(q) == value);
  }
  return 0;
}
