// The call stack as text, for assertion reports.
#pragma once

#include "tqcore/base/plat/String.h"

namespace os {

// One text line per frame of the calling thread's stack, at most 62 frames,
// the frame of getBacktrace itself left out. Symbol names need the
// executable to be linked with -rdynamic.
plat::CStrVector getBacktrace();

}  // namespace os
