// The os layer's message catalogue: the texts of the "os_" keys (elevation
// prompts and errors, the syslog facility setting, the WebSocket connection
// type) in the five built-in languages.
#pragma once

#include <cstdint>

namespace os {

// Registers the "os_" rows with loc::Localize on its first call only;
// returns word unchanged so that a unit can call it from a static
// initialiser: static intptr_t registered = os::registerTranslations(0);
intptr_t registerTranslations(intptr_t word);

}  // namespace os
