// The "ui_" message catalogue: the labels of the standard dialog buttons,
// the menu titles and the file dialog texts, in the five built-in languages.
#pragma once

#include <cstdint>

namespace ui {

// Registers the "ui_" rows with loc::Localize on the first call only; word
// is handed back, so that a static initialiser can call it.
intptr_t addBuiltInUiStrings(intptr_t word = 0);

}  // namespace ui
