/*
 * Holds state and helpers the setup library shares: the URL scheme, the hosted configuration, a
 * credentials check that answers false when the store cannot be opened, and help-article addresses
 * built from a registered string setting.
 */
#include "libs/tqSetup/SetupShared.h"

#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/ConfigParameter.h"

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

namespace {

plat::StringParameter& helpSiteParam() {
  static plat::StringParameter param("_SetupHelpSite", "", "https://support.ploxa.example", true,
                                     nullptr, "address");
  return param;
}
// Calling helpSiteParam during static initialisation constructs the parameter, so the setting is
// registered before any article address is requested.
plat::StringParameter& registeredHelpSite = helpSiteParam();

}  // namespace

std::string helpArticleUri(const char* path) {
  plat::String site = helpSiteParam().getValue();
  std::string uri = site.str() ? site.str() : "";
  while (!uri.empty() && uri.back() == '/') uri.pop_back();
  // Trailing slashes are stripped first, so a site of "a//" with path "/b" gives "a/b".
  return uri + path;
}

}  // namespace tqSetup
