#include "tqcore/base/crypto/RandomUuid.h"

#include <cstdint>

#include "tqcore/base/crypto/RandomStream.h"

namespace crypto {

plat::Uuid randomUuid() {
  uint8_t bytes[plat::Uuid::Size];
  RandomStream random;
  // readBytes may hand back the stream's own buffer instead of filling ours.
  const uint8_t* drawn = random.readBytes(bytes, plat::Uuid::Size);
  plat::Uuid id = plat::Uuid::nil();
  id.fromBytes(drawn);
  return id;
}

}  // namespace crypto
