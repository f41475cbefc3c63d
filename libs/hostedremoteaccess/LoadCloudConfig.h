// Start-up reading of the hosted-service configuration "CloudConfig.pkg":
// from the data directories, else from the application's resources.
#pragma once

#include <memory>

#include "libs/hosted/HostedConfig.h"

namespace os {
class PersistentStore;
}
namespace plat {
class LogSrc;
}

namespace hostedremoteaccess {

// The largest "CloudConfig.pkg" read from a data directory.
const int MaxCloudConfigSize = 1048576;

// Builds the configuration from the first "CloudConfig.pkg" of the data
// directories (an empty or oversized one, or none, falls back to the
// resource of that name) and logs its operation identifier on log. store
// (not owned) may be null.
std::unique_ptr<hosted::HostedConfig> loadCloudConfig(plat::LogSrc& log,
                                                      os::PersistentStore* store);

}  // namespace hostedremoteaccess
