// Any bytes as the test-features key file: no crash; a file above 1025
// bytes (or an empty one) is refused with plat::Exception, and the answer
// is true only for the key whose SHA-256 is the built-in digest, whatever
// its content, and never for a prefix read of it.
// fuzz-link: tqutil
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/tqutil/TestFeaturesKey.h"

namespace {

std::string keyPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plat::initLogging();
  // Memory-backed when there is such a directory: a file is rewritten for
  // every input, which on a disk costs milliseconds.
  std::string tmpl = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                     "/test_features_key_fuzz-XXXXXX";
  int fd = mkstemp(&tmpl[0]);
  FUZZ_CHECK(fd >= 0);
  close(fd);
  keyPath = tmpl;
  atexit([] { unlink(keyPath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  FILE* f = fopen(keyPath.c_str(), "wb");
  FUZZ_CHECK(f);
  FUZZ_CHECK(fwrite(data, 1, size, f) == size);
  FUZZ_CHECK(fclose(f) == 0);

  bool matches;
  try {
    matches = tqutil::isTestFeaturesKeyFile(keyPath.c_str());
  } catch (plat::Exception&) {
    FUZZ_CHECK(size == 0 || size > size_t(tqutil::TestFeaturesKeyMaxSize));
    return 0;
  }
  FUZZ_CHECK(size > 0 && size <= size_t(tqutil::TestFeaturesKeyMaxSize));
  plat::MBuf<unsigned char> digest;
  crypto::shaDigest(256, int(size), data, digest);
  bool isKey = memcmp(digest.data(), tqutil::testFeaturesDigest, 32) == 0;
  FUZZ_CHECK(matches == isKey);
  return 0;
}
