// The "uiapp_" message catalogue: what a program says when no window can
// show, in the five built-in languages.
#pragma once

#include <cstdint>

namespace uiapp {

// Registers the "uiapp_" keys with loc::Localize on the first call only;
// word is handed back, so that a static initialiser can call it.
intptr_t registerTranslations(intptr_t word = 0);

}  // namespace uiapp
