/*
 * Defines the two global display parameters, each with its name, description, default and allowed
 * range.
 */
#include "tqcore/base/plat/DisplayParams.h"

namespace plat {

IntParameter ppmm("ppmm", "Physical units per mm", 4, false, nullptr, 1, 32);
IntParameter textSizeFactor("TextSizeFactor",
                            "Factor for text size on this system, normal being 100", 115, false,
                            nullptr, 1, 1000);

}  // namespace plat
