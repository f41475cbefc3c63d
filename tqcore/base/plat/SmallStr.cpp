// Bounded formatting into the small fixed texts.

#include "tqcore/base/plat/SmallStr.h"

#include <cstdarg>

#include "tqcore/base/plat/StrUtil.h"

namespace plat {

SmallStr::SmallStr(const char* fmt, ...) {
  // Emptied first because vstrAppendFormat appends after any text already in the array.
  buf_[0] = 0;
  va_list args;
  va_start(args, fmt);
  vstrAppendFormat(buf_, sizeof(buf_), fmt, args);
  va_end(args);
}

int FixedStr64::appendFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int count = vappendFormat(fmt, args);
  va_end(args);
  return count;
}

int FixedStr64::vappendFormat(const char* fmt, va_list args) {
  // sizeof(buf_) is 64, so the text stops at 63 bytes and a UTF-8 character cut by the limit is
  // dropped.
  return vstrAppendFormat(buf_, sizeof(buf_), fmt, args);
}

}  // namespace plat
