// The loc layer's own message catalogue ("loc_" keys).
#pragma once

#include <cstdint>

namespace loc {

// Registers the loc rows on the first call; returns word unchanged.
intptr_t registerTranslations(intptr_t word);

}  // namespace loc
