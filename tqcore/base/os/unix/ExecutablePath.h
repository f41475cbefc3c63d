// This process's executable path as the system reports it; one
// implementation per platform.
#pragma once

#include <string>

namespace os {

// The executable's path, "" when the system cannot tell.
std::string systemExecutablePath();

}  // namespace os
