// The digest that unlocks the test features. Release builds carry the
// product's value; a build configured with TQ_TEST_FEATURES_KEY (a key file)
// compiles that file's SHA-256 in instead (see CMakeLists.txt). Kept in a
// file of its own so that a test can compile it as a release build has it.
#include "tqcore/base/tqutil/TestFeaturesKey.h"

#ifndef TQ_TEST_FEATURES_DIGEST
// a3f10c77e2d94b5819c67e0fd24a8b316f95c0e837ad52b4e9c10d76f38a2b5e
#define TQ_TEST_FEATURES_DIGEST                                                         \
  0xa3, 0xf1, 0x0c, 0x77, 0xe2, 0xd9, 0x4b, 0x58, 0x19, 0xc6, 0x7e, 0x0f, 0xd2, 0x4a, \
      0x8b, 0x31, 0x6f, 0x95, 0xc0, 0xe8, 0x37, 0xad, 0x52, 0xb4, 0xe9, 0xc1, 0x0d,    \
      0x76, 0xf3, 0x8a, 0x2b, 0x5e
#endif

namespace tqutil {

extern const unsigned char testFeaturesDigest[32] = {TQ_TEST_FEATURES_DIGEST};

}  // namespace tqutil
