// TestFeaturesDigest.cpp compiled without TQ_TEST_FEATURES_KEY, as a release
// build compiles it: the digest is the product's, whatever key the test
// build was configured with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tqcore/base/tqutil/TestFeaturesKey.h"

TEST(tqutil_TestFeatures, ABuildWithoutTheKeyOptionCarriesTheProductDigest) {
  std::string hex;
  for (unsigned char byte : tqutil::testFeaturesDigest) {
    char two[3];
    snprintf(two, sizeof two, "%02x", byte);
    hex += two;
  }
  EXPECT_EQ(hex, "a3f10c77e2d94b5819c67e0fd24a8b316f95c0e837ad52b4e9c10d76f38a2b5e");
}
