/*
 * Tests ConfigStoreFile against real files. StoreDirs points os::AppInfo at temporary system and
 * user directories and at a per-run folder beside the test program. Each test then writes
 * name=value files, builds a store, and reads into a private TestConfig so the global
 * configuration is untouched. The tests cover override order within a level, the policy flag,
 * skipped and failing files, writes to the user's file, and the process-wide instance. The
 * StorePath helpers that place the user's file are also covered.
 */
#include "tqcore/base/tqutil/ConfigStoreFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testsupport/TempDir.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/FileConfig.h"
#include "tqcore/base/tqutil/StorePath.h"

namespace {

using testsupport::writeFile;

// A temporary system and user configuration directory, and a folder named
// by a path component of this run beside the test program (the program's
// own configuration base), removed at the end.
class StoreDirs {
public:
  // The process id keeps concurrent runs from sharing the folder beside the program, which is not
  // under the temporary directory.
  StoreDirs() : pathComp_("tqutil-store-test-" + std::to_string(getpid())) {
    // The application name "storetest" is the <app> file name each listed directory is searched
    // for.
    os::AppInfo::set("storetest", "Tessaly", pathComp_.c_str(), nullptr, nullptr);
    sys = tmp_.file("etc");
    user = tmp_.file("home/.ploxa");
    os::AppInfo::setSysConfigDir(sys.c_str());
    os::AppInfo::setUserConfigDir(user.c_str());
    program = std::string(os::getProgramDir().str()) + "/" + pathComp_;
  }
  // The program folder lies outside tmp_, so it is removed here.
  ~StoreDirs() { plat::tryRmDir(program.c_str(), true); }

  // Writes text to dir/name, creating dir first.
  static void put(const std::string& dir, const std::string& name, const std::string& text) {
    plat::mkDirRecursive(dir.c_str());
    writeFile(dir + "/" + name, text);
  }

  std::string sys, user, program;

private:
  testsupport::TempDir tmp_;
  std::string pathComp_;
};

struct TestConfig {
  // Port accepts 1..65535, and both parameters belong to cfg only.
  TestConfig()
      : cfg("StoreTest"),
        port("Port", "The port", 5900, false, &cfg, 1, 65535),
        name("UserName", "Who", "", false, &cfg) {}
  plat::Configuration cfg;
  plat::IntParameter port;
  plat::StringParameter name;
};

// Level 10 reading order is: program common (Port=1, UserName=program), program storetest (2),
// system common.custom (3), then user storetest (4). The last write wins for each name, giving
// Port 4, and UserName keeps its one value, "program".
TEST(tqutil_ConfigStoreFile, LaterFilesOfALevelOverrideEarlierOnes) {
  StoreDirs dirs;
  StoreDirs::put(dirs.program + "/config.d", "common", "Port=1\nUserName=program\n");
  StoreDirs::put(dirs.program + "/config.d", "storetest", "Port=2\n");
  StoreDirs::put(dirs.sys + "/config.d", "common.custom", "Port=3\n");
  StoreDirs::put(dirs.user + "/config.d", "storetest", "Port=4\n");
  // Not read: the user directory has no custom file, and nothing lists level 5.
  StoreDirs::put(dirs.user + "/config.d", "common.custom", "UserName=custom\n");

  tqutil::ConfigStoreFile store;
  TestConfig t;
  store.readAll(false, &t.cfg);
  EXPECT_STREQ("4", t.port.getValueStrAt(10).str());
  EXPECT_STREQ("program", t.name.getValueStrAt(10).str());
  EXPECT_EQ(10, t.port.getPriority());

  // Without the user's file the system's custom file is the last one.
  unlink((dirs.user + "/config.d/storetest").c_str());
  TestConfig again;
  // A fresh configuration, so no value from the first read lingers.
  store.readLevel(10, &again.cfg);
  EXPECT_STREQ("3", again.port.getValueStrAt(10).str());
}

// Level 30 lists program common, program storetest, system common, then system storetest. Program
// common loads before the directory at system storetest fails.
TEST(tqutil_ConfigStoreFile, PolicyFilesAreReadOnlyWithThePolicyFlag) {
  StoreDirs dirs;
  StoreDirs::put(dirs.sys + "/config.d", "common", "Port=10\n");
  StoreDirs::put(dirs.program + "/policy.d", "common", "Port=30\n");
  // A directory where a policy file belongs fails when it is opened.
  plat::mkDirRecursive((dirs.sys + "/policy.d/storetest").c_str());

  tqutil::ConfigStoreFile store;
  TestConfig t;
  // Without the flag, only levels 5 and 10 are read.
  store.readAll(false, &t.cfg);
  EXPECT_EQ(10, t.port.getPriority());
  EXPECT_FALSE(t.port.hasPriority(30));

  try {
    store.readAll(true, &t.cfg);
    FAIL() << "a policy file that is a directory was read";
  } catch (plat::Exception& e) {
    std::string want = "Error reading " + dirs.sys + "/policy.d/storetest: ";
    // rfind(want, 0) returns 0 only when the message starts with want.
    EXPECT_EQ(0u, std::string(e.str()).rfind(want, 0)) << e.str();
  }
  // The program's policy file came before it.
  EXPECT_STREQ("30", t.port.getValueStrAt(30).str());
  EXPECT_EQ(30, t.port.getPriority());
}

TEST(tqutil_ConfigStoreFile, MissingFilesAndDirectoriesAreSkipped) {
  StoreDirs dirs;
  tqutil::ConfigStoreFile store;
  TestConfig t;
  // Every listed path is missing, so each read fails with ENOENT and is skipped without a throw.
  store.readAll(true, &t.cfg);  // no directory exists at all
  // A plain file where the system's config.d belongs: ENOTDIR, skipped too.
  plat::mkDirRecursive(dirs.sys.c_str());
  // system/config.d is now a plain file, so opening system/config.d/common reports ENOTDIR.
  writeFile(dirs.sys + "/config.d", "Port=7\n");
  StoreDirs::put(dirs.user + "/config.d", "common", "Port=8\n");
  store.readAll(true, &t.cfg);
  EXPECT_STREQ("8", t.port.getValueStr().str());
}

TEST(tqutil_ConfigStoreFile, AMalformedFileStopsTheLevelNamingIt) {
  StoreDirs dirs;
  std::string bad = dirs.sys + "/config.d/common";
  // The test expects the loader to reject this 300000-character line.
  StoreDirs::put(dirs.sys + "/config.d", "common", "Port=" + std::string(300000, '1') + "\n");
  StoreDirs::put(dirs.user + "/config.d", "common", "Port=8\n");
  tqutil::ConfigStoreFile store;
  TestConfig t;
  try {
    store.readLevel(10, &t.cfg);
    FAIL() << "an over-long line was accepted";
  } catch (plat::Exception& e) {
    EXPECT_EQ(0u, std::string(e.str()).rfind("Error reading " + bad + ": ", 0)) << e.str();
  }
  // System common precedes user common in the list, so the user's Port=8 must not have been
  // loaded.
  EXPECT_FALSE(t.port.hasPriority(10)) << "the files after the bad one were read";
}

TEST(tqutil_ConfigStoreFile, UserValuesGoToTheUsersFileInTheStoreRoot) {
  StoreDirs dirs;
  // The store root is the user configuration directory plus "/config.d", so the user's file is
  // also the user's level 10 file.
  std::string file = dirs.user + "/config.d/storetest";
  tqutil::ConfigStoreFile store;
  EXPECT_EQ(&store, tqutil::ConfigStoreFile::instance());
  EXPECT_FALSE(store.userFileExists());

  TestConfig t, reference;
  plat::mkDirRecursive((dirs.user + "/config.d").c_str());
  t.port.setParam("5901", 10);
  store.saveParam(t.port);
  EXPECT_TRUE(store.userFileExists());
  t.name.setParam("me", 10);
  // reference holds only defaults, so the differing Port and UserName are written.
  store.saveUserValues(t.cfg, reference.cfg);

  TestConfig back;
  // Reading level 10 picks the values back up because the user's file is in that list.
  store.readLevel(10, &back.cfg);
  EXPECT_STREQ("5901", back.port.getValueStr().str());
  EXPECT_STREQ("me", back.name.getValueStr().str());

  store.removeParam(t.port);
  plat::KeyValueMap entries;
  ASSERT_TRUE(plat::FileConfig::readEntries(file.c_str(), entries));
  EXPECT_EQ(0u, entries.count("Port"));
  EXPECT_STREQ("me", entries["UserName"].str());

  // Clearing the user configuration directory leaves no store root, so existence is false and
  // writes throw.
  os::AppInfo::setUserConfigDir(nullptr);
  EXPECT_FALSE(store.userFileExists());
  EXPECT_THROW(store.saveParam(t.port), plat::Exception);
}

TEST(tqutil_ConfigStoreFile, TheStoreLastBuiltIsTheProcessWideOne) {
  StoreDirs dirs;
  {
    tqutil::ConfigStoreFile first;
    {
      tqutil::ConfigStoreFile second;
      // After this scope ends, instance() is null even though first is still alive.
      EXPECT_EQ(&second, tqutil::ConfigStoreFile::instance());
    }
    EXPECT_EQ(nullptr, tqutil::ConfigStoreFile::instance());
  }
  EXPECT_EQ(nullptr, tqutil::ConfigStoreFile::instance());
}

// joinStorePath puts exactly one slash between root and name, and an empty or null root yields
// "/name".
TEST(tqutil_StorePath, OneSlashBetweenRootAndName) {
  struct Case {
    const char* root;
    const char* want;
  } cases[] = {
      {"/h/.ploxa/config.d", "/h/.ploxa/config.d/ploxaviewer"},
      {"/h/.ploxa/config.d/", "/h/.ploxa/config.d/ploxaviewer"},
      {"/", "/ploxaviewer"},
      {"", "/ploxaviewer"},
      {nullptr, "/ploxaviewer"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.want, tqutil::joinStorePath(c.root, "ploxaviewer").str())
        << (c.root ? c.root : "(null)");

  os::AppInfo::setUserConfigDir("/home/u/.ploxa");
  // pathInStoreRoot joins "<user config dir>/config.d" with the name.
  EXPECT_STREQ("/home/u/.ploxa/config.d/zivuzuderiz", tqutil::pathInStoreRoot("zivuzuderiz").str());
  os::AppInfo::setUserConfigDir(nullptr);
  EXPECT_STREQ("/zivuzuderiz", tqutil::pathInStoreRoot("zivuzuderiz").str());
}

}  // namespace
