/*
 * Exercises PersistentStoreFile in temporary directories. It checks how the store directory
 * follows the app and configuration settings, and whole-file writes and reads with binary data and
 * nested names. It also checks owner-only files under FlagPrivate, and removal of single names
 * with their empty parents or of the whole store without following links. readBack turns a failed
 * read into "(unreadable)" so that results compare as strings.
 */
#include "tqcore/base/os/PersistentStore.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TempDir.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/FilePtr.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string readBack(os::PersistentStore& store, const char* name) {
  plat::MBuf<unsigned char> buf;
  if (!store.read(name, buf))
    return "(unreadable)";
  return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(buf.length()));
}

}  // namespace

TEST(os_PersistentStore, StoreDirIsTheAppsDirectoryUnderTheStoreRoot) {
  // Expects a throw while no store root is set.
  EXPECT_THROW(os::PersistentStoreFile::getStoreDir("x"), plat::Exception);
  os::AppInfo::setApp("ploxaconnectsetup");
  os::AppInfo::setUserConfigDir("/home/u/.ploxa");
  // The expectations show the store root as "<user config dir>/config.d".
  EXPECT_STREQ("/home/u/.ploxa/config.d/other.d", os::PersistentStoreFile::getStoreDir("other").str());
  EXPECT_STREQ("/home/u/.ploxa/config.d/ploxaconnectsetup.d",
               os::PersistentStoreFile::getStoreDir().str());
  EXPECT_STREQ("/home/u/.ploxa/config.d/ploxaconnectsetup.d",
               os::PersistentStoreFile::getDefault().dir());
  // Clears the config dir again for later tests; getDefault keeps the store it built here.
  os::AppInfo::setUserConfigDir(nullptr);
}

TEST(os_PersistentStore, WritesReadsAndReplacesWholeFiles) {
  testsupport::TempDir tmp;
  os::PersistentStoreFile store(tmp.file("config.d/app.d").c_str());
  plat::MBuf<unsigned char> buf;
  // Fills buf first, so the next checks show that a failed read empties it.
  buf.assign(reinterpret_cast<const unsigned char*>("old"), 3);
  EXPECT_FALSE(store.read("missing", buf));
  EXPECT_TRUE(buf.empty());

  // Holds a NUL and a 0xff byte, so the round trip must not treat the data as a C string.
  const std::string binary("a\0b\xff", 4);
  store.write("one", binary.data(), binary.size());
  EXPECT_EQ(binary, readBack(store, "one"));
  store.write("one", "new", 3);
  EXPECT_EQ("new", readBack(store, "one"));
  store.write("x/y/z", "deep", 4);
  EXPECT_EQ("deep", readBack(store, "x/y/z"));
  EXPECT_FALSE(exists(tmp.file("config.d/app.d/one.tmp")));

  struct stat st;
  ASSERT_EQ(0, stat(tmp.file("config.d/app.d").c_str(), &st));
  // The store directory is expected to be created owner-only, with mode 0700.
  EXPECT_EQ(0700u, st.st_mode & 0777);
  testsupport::writeFile(tmp.file("config.d/app.d/empty"), "");
  EXPECT_EQ("(unreadable)", readBack(store, "empty"));
}

// A private file is the owner's alone whatever the umask lets through,
// made or replacing one that others could read.
TEST(os_PersistentStore, PrivateWritesLeaveTheFileTheOwnersAlone) {
  testsupport::TempDir tmp;
  os::PersistentStoreFile store(tmp.file("app.d").c_str());
  // Under umask 022 a plain new file stays readable by others, so the 0600 checked below comes
  // from the private flag. "open" is first written without the flag to show that an existing
  // readable file is replaced.
  mode_t umaskBefore = umask(022);
  store.write("open", "x", 1);
  store.write("made", "secret", 6, plat::FilePtr::FlagPrivate);
  store.write("open", "secret", 6, plat::FilePtr::FlagPrivate);
  umask(umaskBefore);
  for (const char* name : {"made", "open"}) {
    struct stat st;
    ASSERT_EQ(0, stat(tmp.file(std::string("app.d/") + name).c_str(), &st)) << name;
    EXPECT_EQ(0600u, st.st_mode & 07777) << name;
    EXPECT_EQ("secret", readBack(store, name)) << name;
  }
}

TEST(os_PersistentStore, RemovingANameRemovesItsEmptyParentsInsideTheStore) {
  testsupport::TempDir tmp;
  const std::string dir = tmp.file("app.d");
  os::PersistentStoreFile store(dir.c_str());
  store.write("a/b/c", "1", 1);
  store.write("a/keep", "2", 1);
  store.remove("a/b/c");
  EXPECT_FALSE(exists(dir + "/a/b"));
  EXPECT_TRUE(exists(dir + "/a/keep"));
  store.remove("a/keep");
  EXPECT_FALSE(exists(dir + "/a"));
  // Removal of parents stops at the store directory, which stays.
  EXPECT_TRUE(exists(dir));
  store.remove("never/written");  // nothing there: no error
}

TEST(os_PersistentStore, RemovingTheWholeStoreDoesNotFollowLinks) {
  testsupport::TempDir tmp;
  const std::string dir = tmp.file("app.d");
  testsupport::writeFile(tmp.file("outside"), "precious");
  os::PersistentStoreFile store(dir.c_str());
  store.write("sub/file", "1", 1);
  // The link points at the temp directory that holds "outside", so following it during removal
  // would delete that file.
  ASSERT_EQ(0, symlink(tmp.path().c_str(), (dir + "/sub/link").c_str()));
  store.remove(nullptr);
  EXPECT_FALSE(exists(dir));
  EXPECT_EQ("precious", testsupport::readFile(tmp.file("outside")));
  store.remove("");  // already gone: no error
}
