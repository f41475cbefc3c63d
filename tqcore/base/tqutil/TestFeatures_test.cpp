/*
 * Checks testFeaturesEnabled in fresh processes, because its result is cached for the life of a
 * process. Each case sets up a temporary system config (data) directory and store directory,
 * writes key files, and checks the result, the debug lines, the caching, and that the data
 * directory is searched first. isTestFeaturesKeyFile is also tested directly. Cases that need a
 * matching key are skipped when the build carries only the release digest.
 */
#include "tqcore/base/tqutil/TestFeatures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testsupport/FreshProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestFeaturesKey.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/tqutil/TestFeaturesKey.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The key this build was configured with (TQ_TEST_FEATURES_KEY), or "" for
// a build with the release digest, where no file can turn the switch on.
#define REQUIRE_TEST_KEY()                                                            \
  if (testsupport::testFeaturesKey().empty()) GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY"

// A temporary home: the system configuration directory (the first data
// directory) and the user's store directory, both empty at first.
class KeyDirs {
public:
  // The pid in the path component keeps concurrent test runs apart. The config directories are set
  // before getStoreDir is asked, because the store directory is derived from them.
  KeyDirs() {
    std::string pathComp = "tqutil-key-test-" + std::to_string(getpid());
    os::AppInfo::set("keytest", "Tessaly", pathComp.c_str(), nullptr, nullptr);
    data = tmp_.file("etc");
    os::AppInfo::setSysConfigDir(data.c_str());
    os::AppInfo::setUserConfigDir(tmp_.file("home/.ploxa").c_str());
    store = os::PersistentStoreFile::getStoreDir().str();
    plat::mkDirRecursive(data.c_str());
    plat::mkDirRecursive(store.c_str());
  }
  std::string data, store;

private:
  testsupport::TempDir tmp_;
};

std::string oneByteChanged(std::string key) {
  // Flips the low bit of the middle byte. The length stays the same but the digest differs.
  key[key.size() / 2] ^= 0x01;
  return key;
}

// Puts the files, then asks the switch once, in this fresh process. wantLog
// is the one further line expected, "{store}" standing for the store
// directory.
void expectSwitch(const std::string& dataKey, const std::string& storeKey, bool want,
                  std::string wantLog) {
  // Logging is captured before anything asks the switch, so its single "Enabled" line is recorded.
  testsupport::LogCapture log("capkey", "TestFeaturesEnableKey", 100);
  KeyDirs dirs;
  size_t store = wantLog.find("{store}");
  // 7 is the length of "{store}".
  if (store != std::string::npos) wantLog.replace(store, 7, dirs.store);
  if (!dataKey.empty()) writeFile(dirs.data + "/TestFeaturesEnableKey", dataKey);
  if (!storeKey.empty()) writeFile(dirs.store + "/TestFeaturesEnableKey", storeKey);
  EXPECT_EQ(want, tqutil::testFeaturesEnabled());
  std::string wantEnabled = want ? "Enabled 1" : "Enabled 0";
  EXPECT_EQ(1, log.count(wantEnabled)) << log.all();
  if (!wantLog.empty()) {
    EXPECT_EQ(1, log.count(wantLog)) << log.all();
  }
  // Only the "Enabled" line, plus the error line when one is expected.
  EXPECT_EQ(wantLog.empty() ? 1u : 2u, log.records().size()) << log.all();

  // Computed once: removing the files changes nothing.
  unlink((dirs.data + "/TestFeaturesEnableKey").c_str());
  unlink((dirs.store + "/TestFeaturesEnableKey").c_str());
  EXPECT_EQ(want, tqutil::testFeaturesEnabled());
  EXPECT_EQ(1, log.count(wantEnabled)) << log.all();
}

TEST(tqutil_TestFeatures, NoKeyFileMeansOff) {
  TQ_IN_FRESH_PROCESS(expectSwitch("", "", false, ""));
}

TEST(tqutil_TestFeatures, TheTestKeyInTheStoreDirectoryTurnsItOn) {
  REQUIRE_TEST_KEY();
  TQ_IN_FRESH_PROCESS(expectSwitch("", testsupport::testFeaturesKey(), true, ""));
}

TEST(tqutil_TestFeatures, AKeyWithOneByteChangedIsOff) {
  REQUIRE_TEST_KEY();
  TQ_IN_FRESH_PROCESS(expectSwitch(oneByteChanged(testsupport::testFeaturesKey()), "", false, ""));
}

TEST(tqutil_TestFeatures, AFileAboveTheLimitIsRejectedWithALoggedError) {
  // In a build without a key, the store file is 1025 'k's plus "x", 1026 bytes, one above
  // TestFeaturesKeyMaxSize.
  std::string key = testsupport::testFeaturesKey().empty() ? std::string(1025, 'k') : testsupport::testFeaturesKey();
  TQ_IN_FRESH_PROCESS(
      expectSwitch("", key + "x", false,
                   "Error reading '{store}/TestFeaturesEnableKey': Error: file is too large "
                   "(1026 > 1025)"));
}

TEST(tqutil_TestFeatures, TheDataDirectoryComesBeforeTheStoreDirectory) {
  REQUIRE_TEST_KEY();
  // The data directory's file decides in both orders, whether it is the right key or the changed
  // one.
  TQ_IN_FRESH_PROCESS(expectSwitch(testsupport::testFeaturesKey(), oneByteChanged(testsupport::testFeaturesKey()), true, ""));
  TQ_IN_FRESH_PROCESS(expectSwitch(oneByteChanged(testsupport::testFeaturesKey()), testsupport::testFeaturesKey(), false, ""));
}

// The check itself, without the search and the cache.
TEST(tqutil_TestFeatures, OnlyTheKeyItselfMatchesTheDigest) {
  testsupport::TempDir tmp;
  std::string path = tmp.file("key");
  std::string key = testsupport::testFeaturesKey();
  if (!key.empty()) {
    writeFile(path, key);
    EXPECT_TRUE(tqutil::isTestFeaturesKeyFile(path.c_str()));
    writeFile(path, oneByteChanged(key));
    EXPECT_FALSE(tqutil::isTestFeaturesKeyFile(path.c_str()));
    writeFile(path, key.substr(0, key.size() - 1));
    EXPECT_FALSE(tqutil::isTestFeaturesKeyFile(path.c_str()));
  }
  // A file of exactly 1025 bytes is read and simply does not match. One byte more, an empty file
  // or a missing file throws instead.
  writeFile(path, std::string(1025, 'k'));
  EXPECT_FALSE(tqutil::isTestFeaturesKeyFile(path.c_str()));
  writeFile(path, std::string(1026, 'k'));
  EXPECT_THROW(tqutil::isTestFeaturesKeyFile(path.c_str()), plat::Exception);
  writeFile(path, "");
  EXPECT_THROW(tqutil::isTestFeaturesKeyFile(path.c_str()), plat::Exception);
  EXPECT_THROW(tqutil::isTestFeaturesKeyFile(tmp.file("missing").c_str()), plat::Exception);
}

}  // namespace
