// The check behind tqutil::testFeaturesEnabled, without its search and its
// cache, so that tests and the fuzz target can put any file to it.
#pragma once

namespace tqutil {

// The largest key file that is read.
const int TestFeaturesKeyMaxSize = 1025;

// The built-in digest: the SHA-256 of the key that unlocks the test
// features (TestFeaturesDigest.cpp; the build chooses it).
extern const unsigned char testFeaturesDigest[32];

// Reads path whole (at most TestFeaturesKeyMaxSize bytes) and answers
// whether its SHA-256 equals testFeaturesDigest. A file that cannot be
// opened or read, or is larger, throws plat::Exception
// ("Error: file is too large (1026 > 1025)" and the like).
bool isTestFeaturesKeyFile(const char* path);

}  // namespace tqutil
