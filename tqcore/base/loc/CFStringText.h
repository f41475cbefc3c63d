// The UTF-8 text of a CoreFoundation string, for this library's own sources
// (the date formatter cache and the system language list).
#pragma once

#include <CoreFoundation/CFString.h>

#include "tqcore/base/plat/String.h"

namespace loc {

// The UTF-8 text of s; null when s is null or cannot be converted.
plat::String utf8Of(CFStringRef s);

}  // namespace loc
