// Random identifiers: plat::Uuid is a value type below the crypto layer, so
// the random one is made here.
#pragma once

#include "tqcore/base/plat/Uuid.h"

namespace crypto {

// A new random identifier: 16 bytes from the process-wide random stream with
// the version 4 and RFC 4122 variant bits set.
plat::Uuid randomUuid();

}  // namespace crypto
