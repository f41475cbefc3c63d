// The test-features key the test build carries (TQ_TEST_FEATURES_KEY): what
// a test writes where the program looks for the key to unlock the test
// features (the automation server, the download and CA overrides).
#pragma once

#include <string>

namespace testsupport {

// The key file's content; empty in a build without a test key, whose tests
// of the test features skip themselves.
std::string testFeaturesKey();

}  // namespace testsupport
