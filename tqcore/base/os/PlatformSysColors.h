// The plat::SysColors of this platform: no system colours of its own (the
// built-in table answers), and the dark appearance read from the user
// default "AppleInterfaceStyle" as on a Mac. The plain application loop
// registers it at start-up (os::AppLoop's default constructor); a
// user-interface layer with its own loop registers its own instead.
#pragma once

#include "tqcore/base/plat/Colors.h"

namespace os {

class PlatformSysColors : public plat::SysColors {
public:
  // The built-in colour of name (plat::getBuiltinColor).
  bool getColor(const char* name, plat::Color& out) override;
  // True while the user default "AppleInterfaceStyle" is the text "Dark";
  // read at every call, so a change shows without a restart.
  bool isDarkMode() override;
  bool isDarkTheme() override { return isDarkMode(); }
};

// Registers one process-wide PlatformSysColors with plat::setSysColorsImpl;
// later calls do nothing.
void installPlatformSysColors();

}  // namespace os
