// Colours and appearance of this platform.
#include "tqcore/base/os/PlatformSysColors.h"

#import <Foundation/NSString.h>
#import <Foundation/NSUserDefaults.h>

#include <cstring>
#include <mutex>

#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"

namespace os {

bool PlatformSysColors::getColor(const char* name, plat::Color& out) {
  return plat::getBuiltinColor(name, out);
}

bool PlatformSysColors::isDarkMode() {
  AutoreleasePool pool;
  NSString* style = [[NSUserDefaults standardUserDefaults] stringForKey:@"AppleInterfaceStyle"];
  const char* text = utf8FromNsString(style);
  return text && strcmp(text, "Dark") == 0;
}

void installPlatformSysColors() {
  static std::once_flag once;
  std::call_once(once, [] { plat::setSysColorsImpl(new PlatformSysColors); });  // lives until exit
}

}  // namespace os
