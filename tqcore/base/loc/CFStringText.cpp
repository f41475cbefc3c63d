#include "tqcore/base/loc/CFStringText.h"

namespace loc {

plat::String utf8Of(CFStringRef s) {
  if (!s) return plat::String();
  // At most four UTF-8 bytes per UTF-16 unit, and the terminator.
  CFIndex size = 4 * CFStringGetLength(s) + 1;
  plat::String text = plat::String::adopt(new char[size]);
  if (!CFStringGetCString(s, text.get(), size, kCFStringEncodingUTF8)) return plat::String();
  return text;
}

}  // namespace loc
