#include "tqcore/base/plat/Backtrace.h"

#include <cstdlib>
#include <execinfo.h>

namespace os {

__attribute__((noinline)) plat::CStrVector getBacktrace() {
  // A few more than kept: the capturing frame (and, under sanitizers, the
  // library's interposer) come first and are dropped.
  const int kKept = 62;
  void* frames[kKept + 4];
  int n = backtrace(frames, kKept + 4);
  // The caller's frame is the one holding our return address.
  void* caller = __builtin_return_address(0);
  int first = 1;
  for (int i = 0; i < n && i < 4; ++i) {
    if (frames[i] == caller) {
      first = i;
      break;
    }
  }
  plat::CStrVector lines;
  int count = n - first < kKept ? n - first : kKept;
  if (count <= 0)
    return lines;
  char** symbols = backtrace_symbols(frames + first, count);
  if (!symbols)
    return lines;
  for (int i = 0; i < count; ++i)
    lines.add(symbols[i]);
  free(symbols);
  return lines;
}

}  // namespace os
