// The platform layer's two display settings in the "Global" configuration:
// "ppmm", the screen units per millimetre that turn physical distances into
// pixels, and "TextSizeFactor", the percentage that scales text sizes.
#pragma once

#include "tqcore/base/plat/ConfigParameter.h"

namespace plat {

// "ppmm": "Physical units per mm", default 4, range 1 to 32.
extern IntParameter ppmm;
// "TextSizeFactor": "Factor for text size on this system, normal being
// 100", default 115, range 1 to 1000.
extern IntParameter textSizeFactor;

}  // namespace plat
