// Paths in the user's configuration store directory (os::AppInfo's store
// root, "<user config dir>/config.d"), where the setup application records
// server and viewer settings.
#pragma once

#include "tqcore/base/plat/String.h"

namespace tqutil {

// "<store root>/<name>" with exactly one '/' between them, whether or not
// the root ends in one; an unset or empty root gives "/<name>".
// pathInStoreRoot("x") with root "/h/.ploxa/config.d/" gives
// "/h/.ploxa/config.d/x".
plat::String pathInStoreRoot(const char* name);

// The rule of pathInStoreRoot for any root: "%s%s" when root ends in '/',
// else "%s/%s"; a null root counts as empty.
plat::String joinStorePath(const char* root, const char* name);

}  // namespace tqutil
