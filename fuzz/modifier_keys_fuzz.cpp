// The four modifier-key parameters set from any text: the text is refused
// and nothing changes, or the parameter holds one of the five values and its
// key gives that value's keysym.
// fuzz-link: tqutil
#include <strings.h>

#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/tqutil/Keyboard.h"

namespace {

struct Key {
  plat::EnumParameter& (*param)();
  uint32_t keyCode;
  bool rightOption;
};

const Key keys[] = {
    {tqutil::leftOptKeyParam, 58, false},
    {tqutil::rightOptKeyParam, 61, true},
    {tqutil::leftCmdKeyParam, 55, false},
    {tqutil::rightCmdKeyParam, 54, false},
};

const char* const values[] = {"Alt_L", "Alt_R", "Super_L", "Super_R", "ExtendedChars"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64) return 0;
  const Key& key = keys[data[0] % 4];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  plat::EnumParameter& param = key.param();
  plat::String before = param.getValueStr();
  uint32_t keysymBefore = tqutil::macKeyCodeToKeysym(key.keyCode);
  if (!param.setParam(text.c_str(), plat::ConfigParameter::PriorityPreference)) {
    FUZZ_CHECK(strcmp(param.getValueStr().str(), before.str()) == 0);
    FUZZ_CHECK(tqutil::macKeyCodeToKeysym(key.keyCode) == keysymBefore);
    return 0;
  }
  plat::String now = param.getValueStr();
  bool known = false;
  for (const char* v : values) known = known || strcmp(now.str(), v) == 0;
  FUZZ_CHECK(known);
  FUZZ_CHECK(strcasecmp(now.str(), text.c_str()) == 0);
  FUZZ_CHECK(tqutil::macKeyCodeToKeysym(key.keyCode) ==
             tqutil::modifierNameToKeysym(now.str(), key.rightOption));
  param.resetToDefault(false);
  return 0;
}
