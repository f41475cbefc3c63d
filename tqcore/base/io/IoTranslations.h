// The io layer's message catalogue: the texts of the "io_" keys (endpoint
// and address errors, name-lookup and TCP errors, proxy texts, connection
// types and a few setting descriptions) in the five built-in languages.
#pragma once

#include <cstdint>

namespace io {

// Registers the "io_" rows with loc::Localize on its first call only;
// returns word unchanged so that a unit can call it from a static
// initialiser: static intptr_t registered = io::registerTranslations(0);
intptr_t registerTranslations(intptr_t word);

}  // namespace io
