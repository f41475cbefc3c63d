#include "libs/tqSetup/SetupShared.h"

#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "tqcore/base/os/PersistentStore.h"

namespace tqSetup {

const char* const UrlScheme = "com.ploxa.ploxaconnectsetup";

plat::LinkedPtr<hosted::HostedConfig> hostedConfig;

bool cloudCredentialsExist(const char* product) {
  try {
    hostedremoteaccess::CredentialsStore store(&hostedremoteaccess::productStore(product), false);
    return bool(store.read());
  } catch (const plat::Exception&) {
    // No store root: there is nowhere credentials could be.
    return false;
  }
}

}  // namespace tqSetup
