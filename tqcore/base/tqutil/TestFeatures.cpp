#include "tqcore/base/tqutil/TestFeatures.h"

#include <cstdint>
#include <cstring>

#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/tqutil/TestFeaturesKey.h"

namespace tqutil {

namespace {

const char kKeyFileName[] = "TestFeaturesEnableKey";

plat::LogSrc& logSrc() {
  static plat::LogSrc src("TestFeaturesEnableKey");
  return src;
}
plat::LogSrc& registeredSrc = logSrc();

// Compares the 32 bytes as four 64-bit words.
bool equalsDigest(const unsigned char* digest) {
  uint64_t got[4], want[4];
  memcpy(got, digest, sizeof got);
  memcpy(want, testFeaturesDigest, sizeof want);
  return got[0] == want[0] && got[1] == want[1] && got[2] == want[2] && got[3] == want[3];
}

// The first key file of the data directories, then the store directory;
// null when there is none.
plat::String findKeyFile() {
  plat::CStrVector dirs = os::getDataDirs();
  try {
    dirs.add(os::PersistentStoreFile::getStoreDir().str());
  } catch (plat::Exception&) {
    // No store root set: only the data directories are searched.
  }
  return plat::findFileInDirs(dirs, kKeyFileName);
}

bool computeEnabled() {
  plat::String path = findKeyFile();
  if (path.isNull()) return false;
  try {
    return isTestFeaturesKeyFile(path.str());
  } catch (plat::Exception& e) {
    if (e.typeName()[0])
      logSrc().debug("Error reading '%s': [%s] %s", path.str(), e.typeName(), e.str());
    else
      logSrc().debug("Error reading '%s': %s", path.str(), e.str());
  }
  return false;
}

}  // namespace

bool isTestFeaturesKeyFile(const char* path) {
  plat::FilePtr file(path, plat::FilePtr::ModeRead);
  plat::MBuf<unsigned char> key = plat::fileReadAll(file, TestFeaturesKeyMaxSize);
  plat::MBuf<unsigned char> digest;
  crypto::shaDigest(256, key.length(), key.data(), digest);
  return digest.length() == 32 && equalsDigest(digest.data());
}

bool testFeaturesEnabled() {
  // Computed once, on the main thread at start-up, before anything else asks.
  static bool enabled = [] {
    bool on = computeEnabled();
    logSrc().debug("Enabled %d", on ? 1 : 0);
    return on;
  }();
  return enabled;
}

}  // namespace tqutil
