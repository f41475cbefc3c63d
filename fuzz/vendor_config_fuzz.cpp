// The vendor configuration read from a package ("CloudConfig.pkg"): the
// certificate list, the initial bootstrap configuration and the links. Also
// the bootstrap configuration decoder on the raw input. No crash, failures
// only as HostedException, and a loaded configuration has its checksum.
// fuzz-link: hosted ssl
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "libs/hosted/BootstrapConfig.h"
#include "libs/hosted/HostedException.h"
#include "libs/hosted/VendorConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  try {
    hosted::VendorConfig config(data, int(size));
    FUZZ_CHECK(config.checksum().length() == 20);
    FUZZ_CHECK(config.bootstrapConfig().configCount() >= 1);
  } catch (const hosted::HostedException&) {
  }
  try {
    hosted::BootstrapConfig boot(data, int(size), nullptr, nullptr, false);
    FUZZ_CHECK(!boot.isSigned());
  } catch (const hosted::HostedException&) {
  }
  return 0;
}
