/*
 * Reads the key file named at build time; a build without one returns an empty key.
 */
#include "testsupport/TestFeaturesKey.h"

#include "testsupport/TempDir.h"

namespace testsupport {

std::string testFeaturesKey() {
#ifdef TQ_TEST_FEATURES_KEY_FILE
  return readFile(TQ_TEST_FEATURES_KEY_FILE);
#else
  return "";
#endif
}

}  // namespace testsupport
