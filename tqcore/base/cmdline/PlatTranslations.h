// The "plat" message catalogue: the texts of the "plat_" keys (command-line
// errors, the usage listing, parameter descriptions) in the five built-in
// languages, and the hooks through which plat reaches them.
#pragma once

#include <cstdint>

namespace plat {

// Registers the "plat_" rows with loc::Localize and hands plat the
// translation, formatting and wrapping of loc (plat::setTextHooks), on its
// first call only; returns word unchanged. A program built with tq_program
// has it called before main; calling it again does nothing.
intptr_t addPlatTranslations(intptr_t word);

}  // namespace plat
