// Colours and appearance of this platform.
#include "tqcore/base/os/PlatformSysColors.h"

#include <mutex>

#include "Foundation/NSUserDefaults.h"

namespace os {

bool PlatformSysColors::getColor(const char* name, plat::Color& out) {
  return plat::getBuiltinColor(name, out);
}

bool PlatformSysColors::isDarkMode() {
  // A missing key or any value other than exactly "Dark" gives false.
  std::optional<std::string> style = NSUserDefaults::standardUserDefaults()->stringForKey("AppleInterfaceStyle");
  return style && *style == "Dark";
}

void installPlatformSysColors() {
  static std::once_flag once;
  // call_once makes repeated or concurrent calls install a single object, which is never deleted.
  std::call_once(once, [] { plat::setSysColorsImpl(new PlatformSysColors); });  // lives until exit
}

}  // namespace os
