// What the wizard's parts share across the library: the application's own
// URL scheme, the hosted-service configuration loaded at start-up, the test
// whether a component already holds cloud credentials, and the addresses of
// the maker's help articles.
#pragma once

#include <string>

#include "libs/hosted/HostedConfig.h"
#include "tqcore/base/plat/LinkedPtr.h"

namespace tqSetup {

// The URL scheme through which the browser's final redirect of signing in
// comes back ("-uri"): the application's bundle identifier, lower case.
extern const char* const UrlScheme;

// The configuration of the hosted service, filled at start-up from
// "CloudConfig.pkg"; empty until then. Main thread only.
extern plat::LinkedPtr<hosted::HostedConfig> hostedConfig;

// True when the cloud credentials store of product ("ploxaviewer",
// "zivuzuderiz") reads a value; false when there is no store root.
bool cloudCredentialsExist(const char* product);

// The address of the help article at path ("/hc/en-us/articles/...") on the
// maker's help site, the setting "_SetupHelpSite" (trailing slashes left out).
std::string helpArticleUri(const char* path);

}  // namespace tqSetup
