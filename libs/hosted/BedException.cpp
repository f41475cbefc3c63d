/*
 * Both constructors set the type name "HostedBED"; the variadic one formats its message
 * printf-style and ignores its int.
 */
#include "libs/hosted/BedException.h"

namespace hosted {

BedException::BedException(const char* text) : plat::Exception(text) { setTypeName("HostedBED"); }

BedException::BedException(int, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  setTypeName("HostedBED");
}

}  // namespace hosted
