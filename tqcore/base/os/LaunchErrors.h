// The errors of launching a child with a private pipe: os::LaunchFailed
// for a launch that did not come about, os::ElevateCancelled for a user
// who refused the administrator prompt.
#pragma once

#include <cstdarg>

#include "tqcore/base/plat/Exception.h"

namespace os {

// A printf-style message; type name "LaunchFailed".
class LaunchFailed : public plat::Exception {
public:
  explicit LaunchFailed(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// The text of "os_launchwithpipe_elevate_cancelled" ("Elevation cancelled
// or not supported."); type name "ElevateCancelled".
class ElevateCancelled : public plat::Exception {
public:
  ElevateCancelled();
};

}  // namespace os
