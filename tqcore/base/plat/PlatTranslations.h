// The platform layer's message catalogue: the texts of the "plat_" keys
// (command-line errors, the usage listing, parameter descriptions) in the
// five built-in languages.
#pragma once

#include <cstdint>

namespace plat {

// Registers the "plat_" rows with loc::Localize on its first call only;
// returns word unchanged so that a unit can call it from a static
// initialiser: static intptr_t registered = plat::addPlatTranslations(0);
intptr_t addPlatTranslations(intptr_t word);

// The text of a "plat_" key in the current language (registering the
// catalogue first); a missing key gives the key itself.
const char* platText(const char* key);

}  // namespace plat
