// The errors of BED decoding and access. Every failure of the reader, the
// writer and the accessors of the value tree is a BedException with type
// name "HostedBED"; asking a value for the wrong class is a BedBadType.
#pragma once

#include <cstdarg>

#include "tqcore/base/plat/Exception.h"

namespace hosted {

class BedException : public plat::Exception {
public:
  // The message, cut at 255 bytes: throw BedException("Truncated BED").
  explicit BedException(const char* text);
  // printf-style: throw BedException(0, "BED key '%s' not found", key).
  BedException(int, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
};

// "Unexpected BED type": the value is not of the class asked for.
class BedBadType : public BedException {
public:
  BedBadType() : BedException("Unexpected BED type") {}
};

}  // namespace hosted
