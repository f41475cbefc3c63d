// Plural rules and the counted period, size and rate texts.
#include "tqcore/base/loc/CountTexts.h"

#include <cstdint>
#include <string>

#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/loc/Translations.h"
#include "tqcore/base/plat/AssertionFail.h"

namespace loc {

namespace {

intptr_t registered = registerTranslations(0);

// The text of baseKey's plural form for count with the count filled in. The
// plural rule reads the count as an unsigned 32-bit value (a negative count
// is plural); the text shows it as a signed number.
plat::DString countedText(const char* baseKey, int64_t count) {
  uint32_t ruleCount = count > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(count);
  const char* format = Localize::instance()->translatePlural(baseKey, ruleCount, PLAT_SOURCE_PATH, __LINE__);
  FormatArgs args;
  if (count <= INT32_MAX) args.addInt(int32_t(count));
  else args.addUnsigned(uint64_t(count));  // only a rate of 2^61 bytes per second and more
  plat::DString text;
  text.append(formatArgs(format, args).str());
  return text;
}

}  // namespace

const char* pluralCategory(const char* localeName, uint32_t count) {
  std::string name = localeName ? localeName : "";
  size_t end = name.find_first_of("_-.@");
  std::string language = name.substr(0, end);
  std::string territory;
  if (end != std::string::npos && (name[end] == '_' || name[end] == '-')) {
    size_t tEnd = name.find_first_of(".@", end + 1);
    territory = name.substr(end + 1, tEnd == std::string::npos ? std::string::npos : tEnd - end - 1);
  }
  if (language == "fr" || (language == "pt" && (territory.empty() || territory == "BR")))
    return count <= 1 ? "sing" : "many";
  if (language == "ja" || language == "vi" || language == "ko" || language == "zh") return "many";
  return count == 1 ? "sing" : "many";
}

plat::DString periodText(int32_t seconds) {
  (void)registered;
  if (seconds >= 172800) return countedText("loc_period_day", seconds / 86400);
  if (seconds >= 7200) return countedText("loc_period_hour", seconds / 3600);
  if (seconds >= 120) return countedText("loc_period_minute", seconds / 60);
  return countedText("loc_period_second", seconds);
}

plat::DString byteSizeText(uint64_t bytes) {
  if (bytes >= (uint64_t(1) << 40)) return countedText("loc_bytesize_tebi", bytes >> 40);
  if (bytes >= (uint64_t(1) << 30)) return countedText("loc_bytesize_gibi", bytes >> 30);
  if (bytes >= (uint64_t(1) << 20)) return countedText("loc_bytesize_mebi", bytes >> 20);
  if (bytes >= 1024) return countedText("loc_bytesize_kibi", bytes >> 10);
  return countedText("loc_bytesize_unit", bytes);
}

plat::DString roundedByteSizeText(uint64_t bytes) {
  if (bytes < 1024) return byteSizeText(bytes);
  static const char* const keys[] = {"loc_bytesize_kibi_tenths", "loc_bytesize_mebi_tenths",
                                     "loc_bytesize_gibi_tenths", "loc_bytesize_tebi_tenths"};
  const int last = 3;
  int step = 0;
  while (step < last && bytes >= uint64_t(1) << (10 * (step + 2))) step++;
  const unsigned shift = 10 * unsigned(step + 1);
  const uint64_t unit = uint64_t(1) << shift;
  // In tenths of the unit, rounded half up; neither product overflows.
  uint64_t tenths = (bytes >> shift) * 10 + ((bytes & (unit - 1)) * 10 + unit / 2) / unit;
  if (tenths >= 10240 && step < last) {
    // Rounded up to 1024 of the unit: one of the next.
    step++;
    tenths = 10;
  }
  FormatArgs args;
  args.addUnsigned(tenths / 10).addUnsigned(tenths % 10);
  plat::DString text;
  text.append(formatArgs(LOC_TR_RAW(keys[step]), args).str());
  return text;
}

plat::DString byteRateText(uint64_t bytesPerSecond) {
  if (bytesPerSecond >= (uint64_t(1) << 30)) return countedText("loc_byterate_gibi", bytesPerSecond >> 30);
  if (bytesPerSecond >= (uint64_t(1) << 20)) return countedText("loc_byterate_mebi", bytesPerSecond >> 20);
  if (bytesPerSecond >= 1024) return countedText("loc_byterate_kibi", bytesPerSecond >> 10);
  return countedText("loc_byterate_unit", bytesPerSecond);
}

}  // namespace loc
