// The ui/mac message catalogue: the texts of the application menu bar's
// standard items, in the five built-in languages. "%S" is the
// application name.
#pragma once

#include <cstdint>

namespace ui {

// Registers the rows with loc::Localize on the first call only; word is
// handed back, so that a static initialiser can call it.
intptr_t addAppMenuStrings(intptr_t word = 0);

}  // namespace ui
