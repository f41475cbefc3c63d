// The utility component's message catalogue: the edit-menu item texts and
// the help texts of the modifier-key parameters ("tqutil_" keys) in the
// five built-in languages.
#pragma once

#include <cstdint>

namespace tqutil {

// Registers the 40 texts (8 keys, 5 languages) with loc::Localize on the
// first call only; every call counts. Returns how many texts this call
// added: 40 the first time, 0 after.
int registerTranslations();

// The same for a static initialiser; returns word unchanged:
//   const intptr_t registered = tqutil::registerTranslations(intptr_t(0));
intptr_t registerTranslations(intptr_t word);

}  // namespace tqutil
