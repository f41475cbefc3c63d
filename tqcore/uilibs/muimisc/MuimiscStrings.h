// The "muimisc" message catalogue: the tool tip of the clear-text password
// control's copy button and the texts of the configuration sections (expert
// settings, logging, proxy), in the five built-in languages.
#pragma once

#include <cstdint>

namespace muimisc {

// Registers the "muimisc_" rows with loc::Localize on the first call only;
// word is handed back, so that a static initialiser can call it.
intptr_t addMuimiscStrings(intptr_t word = 0);

}  // namespace muimisc
