// Translation files (.po) of any content: no crash, no leak, and a second
// parse of the same text adds the same number of rows (a bad entry costs
// only itself, whatever came before).
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/loc/PoFile.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  loc::Localize& localize = *loc::Localize::instance();
  int rows[2];
  for (int& r : rows) {
    rdr::MemInStream in(data, int(size));
    try {
      r = loc::parsePoStream(in, "fuzz.po", "fz_FZ", localize);
    } catch (const rdr::StringTooLongException&) {
      return 0;
    }
  }
  FUZZ_CHECK(rows[0] == rows[1]);
  return 0;
}
