/*
 * Tests program lookup, the data directories, directory listing and the set-user-id check. Each
 * test builds its files in a fresh TempDir, and makeProgram writes a small shell script as
 * dir/sub/prog with the given mode. The PATH tests overwrite this process's PATH with setenv and
 * do not restore it. The data-directory test sets AppInfo values that stay in effect for the tests
 * after it.
 */
#include "tqcore/base/os/Programs.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TempDir.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/DirEnum.h"
#include "tqcore/base/plat/Exception.h"

namespace {

// The result of mkdir is ignored, so calling this twice with the same sub reuses the existing
// directory.
std::string makeProgram(const testsupport::TempDir& dir, const std::string& sub, mode_t mode) {
  mkdir(dir.file(sub).c_str(), 0700);
  std::string path = dir.file(sub + "/prog");
  testsupport::writeFile(path, "#!/bin/sh\n");
  chmod(path.c_str(), mode);
  return path;
}

}  // namespace

TEST(os_FindInPath, SearchesPathEntriesInOrder) {
  testsupport::TempDir dir;
  std::string prog = makeProgram(dir, "a", 0755);
  makeProgram(dir, "b", 0644);  // not executable: does not count
  // b comes first in PATH, but its prog has mode 0644, so the search skips it and returns the one
  // in a.
  setenv("PATH", (dir.file("b") + ":" + dir.file("a")).c_str(), 1);
  EXPECT_EQ(prog, std::string(os::findInPath("prog").str()));
  EXPECT_TRUE(os::findInPath("prog", false).isNull());
  EXPECT_TRUE(os::findInPath("missing").isNull());
  EXPECT_EQ(prog, std::string(os::findInPath(prog.c_str()).str()));
  // A name that contains '/' is checked directly, with no search: a non-executable file and a
  // directory both give null.
  EXPECT_TRUE(os::findInPath(dir.file("b/prog").c_str()).isNull());
  EXPECT_TRUE(os::findInPath(dir.path().c_str()).isNull());  // a directory
}

TEST(os_FindInPath, TildeEntryThrowsOnlyWhenReached) {
  testsupport::TempDir dir;
  std::string prog = makeProgram(dir, "a", 0755);
  // The '~' entry comes after the match, so the first search returns without reaching it; the
  // second PATH puts it after the temp root, which holds no prog, so the walk reaches it and
  // throws.
  setenv("PATH", (dir.file("a") + ":~/bin").c_str(), 1);
  EXPECT_EQ(prog, std::string(os::findInPath("prog").str()));
  setenv("PATH", (dir.path() + ":~/bin:" + dir.file("a")).c_str(), 1);
  try {
    os::findInPath("prog");
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("PATH contains invalid '~' character", e.str());
  }
}

TEST(os_ProgramPath, OwnExecutableSiblingsAndMissingPrograms) {
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
  EXPECT_STREQ(exe, os::getModuleFileName());
  EXPECT_STREQ(exe, os::getProgramPath().str());
  std::string dir(exe);
  dir.erase(dir.rfind('/'));
  EXPECT_EQ(dir, std::string(os::getProgramDir().str()));

  // self is the executable's own base name, so the sibling lookup has to find the executable
  // itself.
  std::string self = std::string(exe).substr(dir.size() + 1);
  EXPECT_STREQ(exe, os::getProgramPath(self.c_str(), true).str());
  try {
    os::getProgramPath("no-such-program-here", true);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(ENOENT, e.errorNumber());
    // Only the start of the message is compared, at position 0.
    EXPECT_EQ(0u, std::string(e.str()).find("no-such-program-here does not exist or is not executable"));
  }
}

TEST(os_DataDirs, SystemDirThenBaseAndParentsWithTheirShareDirs) {
  os::AppInfo::set("app", "co", "ploxa", nullptr, nullptr);
  os::AppInfo::setSysConfigDir("/etc/ploxa");
  plat::CStrVector dirs = os::getDataDirs();
  std::string base = os::getProgramDir().str();
  // With base /a/b the list is /etc/ploxa, /a/b/ploxa, /a/b/share/ploxa, /a/ploxa, /a/share/ploxa
  // and so on, ending with /share/ploxa from the "/" step. Even a one-level base gives at least
  // five entries.
  ASSERT_GE(dirs.size(), 5u);
  EXPECT_STREQ("/etc/ploxa", dirs[0]);
  EXPECT_EQ(base + "/ploxa", dirs[1]);
  EXPECT_EQ(base + "/share/ploxa", dirs[2]);
  std::string parent = base.substr(0, base.rfind('/'));
  EXPECT_EQ(parent + "/ploxa", dirs[3]);
  EXPECT_EQ(parent + "/share/ploxa", dirs[4]);
  EXPECT_STREQ("/share/ploxa", dirs[dirs.size() - 1]);
}

TEST(os_DirEnum, ListsEntriesWithoutDotsAndFailsOnMissingDir) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("x"), "");
  mkdir(dir.file("y").c_str(), 0700);
  std::set<std::string> names, paths;
  os::DirEnum e(dir.path().c_str());
  while (const char* name = e.next()) {
    names.insert(name);
    paths.insert(e.path());
  }
  EXPECT_EQ((std::set<std::string>{"x", "y"}), names);
  EXPECT_EQ((std::set<std::string>{dir.file("x"), dir.file("y")}), paths);
  EXPECT_THROW(os::DirEnum(dir.file("missing").c_str()), plat::SystemException);
}

TEST(os_SetuidRoot, NeedsRootOwnerSetuidAndExecute) {
  testsupport::TempDir dir;
  std::string path = dir.file("f");
  testsupport::writeFile(path, "");
  chmod(path.c_str(), 04755);
  // The file can be owned by root only when the test runs as root, so the expected answer follows
  // the effective uid.
  EXPECT_EQ(geteuid() == 0, os::isSetuidRoot(path.c_str()));
  chmod(path.c_str(), 0755);
  EXPECT_FALSE(os::isSetuidRoot(path.c_str()));
  EXPECT_FALSE(os::isSetuidRoot(dir.file("missing").c_str()));
}
