// The test-features switch: test-only behaviour of the wizard (the
// automation server, the download and CA overrides) is unlocked by a key
// file "TestFeaturesEnableKey" whose SHA-256 equals the digest built into
// the program. Read by the entry point, the wizard controller and the
// automation server.
#pragma once

namespace tqutil {

// True only when "TestFeaturesEnableKey" is found in the data directories
// (os::getDataDirs, in their order) or, after them, in the per-application
// store directory, the first one found is at most 1025 bytes long and its
// SHA-256 equals the built-in digest. Computed on the first call and cached
// for the process; every failure counts as off and leaves one debug line on
// the log source "TestFeaturesEnableKey". Logs "Enabled %d" at debug level.
bool testFeaturesEnabled();

}  // namespace tqutil
