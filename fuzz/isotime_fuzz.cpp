// ISO-8601 time and "Mmm d yyyy" date parsing of any text: no crash; a
// parsed time written back in UTC parses to the same instant (to the
// millisecond the writer keeps), and a parsed date is a real one.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);

  int64_t ticks = 0;
  bool parsed = plat::parseIsoTime(ticks, text.c_str());
  try {
    int64_t thrown = plat::parseIsoTimeOrThrow(text.c_str());
    FUZZ_CHECK(parsed && thrown == ticks);
  } catch (const plat::Exception&) {
    FUZZ_CHECK(!parsed);
  }
  if (parsed) {
    plat::DString formatted;
    bool wrote = plat::formatIsoTimeUtc(formatted, ticks, true);
    // A copy whose length the indexing below is checked against.
    const std::string written = wrote ? formatted.str() : "";
    // An offset can carry a time past 9999 or before 0001 in UTC, which
    // four year digits cannot write.
    bool fourDigitYear = written.size() > 4 && written[4] == '-' && written[0] != '-' &&
                         written.compare(0, 4, "0000") != 0;
    if (fourDigitYear) {
      int64_t back = 0;
      FUZZ_CHECK(plat::parseIsoTime(back, written.c_str()));
      // The writer keeps milliseconds; ticks are finer.
      plat::DString rewritten;
      FUZZ_CHECK(plat::formatIsoTimeUtc(rewritten, back, true));
      FUZZ_CHECK(written == rewritten.str());
    }
  }

  int year = 0, month = 0, day = 0;
  if (plat::parseMonthDayYear(text.c_str(), year, month, day)) {
    FUZZ_CHECK(year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
  }
  return 0;
}
