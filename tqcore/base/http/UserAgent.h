// The User-Agent text that the request engine and the proxy connector send:
// "<app>/<version> (Macintosh Mac OS X <major>.<minor>.<patch>; <locale>)",
// and the readers that take such a text apart.
#pragma once

#include "tqcore/base/plat/String.h"

namespace http {

// The whole text: product, " (", platform, "; <locale>)" with the first
// name of the current locale list ("en_US" for one over 64 bytes or none).
plat::String userAgent();
// The application name (it must be set), then "/" and the display version
// up to its first blank or 'd' when a display version is set:
// "ploxaconnectsetup/2.2.1" for "2.2.1 (r51360)".
plat::String userAgentProduct();
// "Macintosh Mac OS X %d.%d.%d" of the operating system's version.
plat::String userAgentPlatform();

// The text before the first " (", null when none or empty.
plat::String userAgentProductToken(const char* ua);
// The text before the first "/", null when none or empty.
plat::String userAgentProductName(const char* ua);
// The locale name in "; <name>)", null when there is none.
plat::String userAgentLocale(const char* ua);

}  // namespace http
