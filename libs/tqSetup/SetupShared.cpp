#include "libs/tqSetup/SetupShared.h"

#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "tqcore/base/os/PersistentStore.h"

namespace tqSetup {

const char* const UrlScheme = "com.ploxa.ploxaconnectsetup";

plat::LinkedPtr<hosted::HostedConfig> hostedConfig;

bool cloudCredentialsExist(const char* product) {
  hostedremoteaccess::CredentialsStore store(&hostedremoteaccess::productStore(product), false);
  return bool(store.read());
}

}  // namespace tqSetup
