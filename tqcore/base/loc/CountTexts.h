// Counted texts in the user's language: a period in its largest fitting
// unit, a byte size and a byte rate in units of 1024, each in the singular
// or plural form that the language's plural rule picks for the count; and a
// byte size rounded to a tenth of its unit, as people read a size.
//   loc::periodText(119).str() gives "119 seconds"; periodText(120) "2 minutes"
//   loc::byteSizeText(1048576).str() gives "1 MB"
//   loc::roundedByteSizeText(1742166).str() gives "1.7 MB" ("1,7 MB" in German)
#pragma once

#include <cstdint>

#include "tqcore/base/plat/DString.h"

namespace loc {

// "sing" or "many" for count in the language of localeName (its language
// runs to the first of "_-.@"): fr, and pt without a territory or with BR,
// take "sing" for 0 and 1; ja, vi, ko and zh take "many" always; every other
// language takes "sing" for exactly 1.
const char* pluralCategory(const char* localeName, uint32_t count);

// Days from 172800 seconds, hours from 7200, minutes from 120, else seconds
// (negative values too); counts truncate.
plat::DString periodText(int32_t seconds);
// TB from 2^40, GB from 2^30, MB from 2^20, KB from 1024, else bytes.
plat::DString byteSizeText(uint64_t bytes);
// Below 1024 the bytes, as byteSizeText counts them; from 1024 on in the
// largest unit of 1024 that fits (KB, MB, GB, TB), rounded to a tenth (a
// half up) and written with the language's decimal mark. A size that rounds
// to 1024 of its unit is one of the next: 1048524 bytes give "1023.9 KB",
// 1048525 bytes "1.0 MB".
plat::DString roundedByteSizeText(uint64_t bytes);
// GB/s from 2^30, MB/s from 2^20, KB/s from 1024, else byte/s.
plat::DString byteRateText(uint64_t bytesPerSecond);

}  // namespace loc
