// The "mui_" message catalogue: the about box's title and the texts of a
// file dialog, in the five built-in languages.
#pragma once

#include <cstdint>

namespace mui {

// Registers the sixteen "mui_" keys with loc::Localize on the first call
// only; word is handed back, so that a static initialiser can call it.
intptr_t addBuiltInMuiStrings(intptr_t word = 0);

}  // namespace mui
