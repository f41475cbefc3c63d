#include "tqcore/base/tqutil/FileConfigValues.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/TempDir.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/rdr/FileConfig.h"
#include "tqcore/base/tqutil/StorePath.h"

namespace {

unsigned modeOf(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

TEST(tqutil_FileConfigValues, EntriesAreWrittenBesideTheFilesOthers) {
  testsupport::TempDir tmp;
  os::AppInfo::setUserConfigDir(tmp.path().c_str());
  plat::mkDir(os::AppInfo::getStoreRoot());
  plat::String file = tqutil::pathInStoreRoot("zivuzuderiz");
  testsupport::writeFile(file.str(), "Kept=yes\nPort=1\n");

  tqutil::setFileConfigValues(file, {{"Port", "5901"}, {"Password", "a=b\nc"}});
  tqutil::setFileConfigValue(file, "EnableAnalytics", "1");

  plat::KeyValueMap entries;
  ASSERT_TRUE(plat::FileConfig::readEntries(file.str(), entries));
  EXPECT_EQ(4u, entries.size());
  EXPECT_STREQ("yes", entries["Kept"].str());
  EXPECT_STREQ("5901", entries["Port"].str());
  EXPECT_STREQ("a=b\nc", entries["Password"].str());
  EXPECT_STREQ("1", entries["EnableAnalytics"].str());

  // A file in a directory that does not exist cannot be written.
  EXPECT_THROW(tqutil::setFileConfigValue(plat::String(tmp.file("none/x").c_str()), "A", "1"),
               plat::Exception);
  os::AppInfo::setUserConfigDir(nullptr);
}

// With the private flag the file is the owner's alone, made or rewritten
// over one that others could read; without it an existing file keeps its
// mode.
TEST(tqutil_FileConfigValues, PrivateFilesAreTheOwnersMadeOrRewritten) {
  testsupport::TempDir tmp;
  plat::String made(tmp.file("made").c_str()), readable(tmp.file("readable").c_str());
  mode_t umaskBefore = umask(022);
  tqutil::setFileConfigValue(readable, "Port", "1");
  EXPECT_EQ(0644u, modeOf(readable.str()));
  tqutil::setFileConfigValues(made, {{"Password", "hash"}}, plat::FilePtr::FlagPrivate);
  tqutil::setFileConfigValues(readable, {{"Password", "hash"}}, plat::FilePtr::FlagPrivate);
  EXPECT_EQ(0600u, modeOf(made.str()));
  EXPECT_EQ(0600u, modeOf(readable.str()));
  tqutil::setFileConfigValue(readable, "Port", "2");
  EXPECT_EQ(0600u, modeOf(readable.str())) << "a private file stays private";
  umask(umaskBefore);
}

}  // namespace
