/*
 * Checks the functions of Dir.h against real files, with each test working in its own TempDir. The
 * tests cover creation modes and errors, which existing directories mkDir adopts, recursive
 * creation, and matching a parent's owner and mode. They also cover recursive removal next to a
 * link, a working directory longer than 1024 bytes, file searches and unique names. The helpers
 * use lstat so a link's own mode is seen, and systemText builds the expected text of a
 * SystemException. Checks that need a directory owned by someone else run only as root with a
 * "nobody" account; otherwise they are skipped or reduced.
 */
#include "tqcore/base/plat/Dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "testsupport/TempDir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

struct stat statOf(const std::string& path) {
  // Zeroed so that a failed lstat, already reported as a test failure, returns no garbage.
  struct stat st = {};
  EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
  return st;
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
mode_t modeOf(const std::string& path) { return statOf(path).st_mode & 07777; }

std::string systemText(const std::string& prefix, int err) {
  // Builds "<prefix>: <strerror text> (<errno>)", the form these tests expect from
  // SystemException::str().
  return prefix + ": " + strerror(err) + " (" + std::to_string(err) + ")";
}

// The uid of "nobody" when this process may give entries away, else -1.
uid_t otherUser() {
  struct passwd* pw = getpwnam("nobody");
  // Giving an entry to another user needs root, so any other process gets -1.
  return geteuid() == 0 && pw ? pw->pw_uid : uid_t(-1);
}

TEST(MkDir, CreatesReportsExistingAndRefusesFiles) {
  TempDir tmp;
  std::string dir = tmp.file("d");
  EXPECT_TRUE(plat::mkDir(dir.c_str(), true));
  // Asking for 0700 gives exactly 0700 under any umask that leaves the owner's bits alone.
  EXPECT_EQ(0700u, modeOf(dir));
  // A second call finds the directory and returns false instead of throwing.
  EXPECT_FALSE(plat::mkDir(dir.c_str()));

  std::string file = tmp.file("f");
  writeFile(file, "x");
  try {
    plat::mkDir(file.c_str());
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    EXPECT_EQ(systemText("mkDir(" + file + ")", EEXIST), e.str());
  }
  try {
    // mkDir makes no parents, so the missing "no" gives ENOENT.
    plat::mkDir(tmp.file("no/such").c_str());
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    EXPECT_EQ(ENOENT, e.errorNumber());
  }
}

TEST(MkDir, AdoptsOnlyOwnRealDirectories) {
  TempDir tmp;
  std::string own = tmp.file("own");
  ASSERT_EQ(0, mkdir(own.c_str(), 0755));
  // Adoption clears the group and other bits of the 0755 directory, leaving 0700.
  EXPECT_FALSE(plat::mkDir(own.c_str(), true, true));
  EXPECT_EQ(0700u, modeOf(own));

  // A link to a directory is refused, and the directory behind it untouched.
  std::string target = tmp.file("target");
  ASSERT_EQ(0, mkdir(target.c_str(), 0755));
  ASSERT_EQ(0, chmod(target.c_str(), 0755));  // whatever the umask
  std::string link = tmp.file("link");
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
  EXPECT_THROW(plat::mkDir(link.c_str(), true, true), plat::SystemException);
  // The target keeps 0755, so nothing was changed through the link.
  EXPECT_EQ(0755u, modeOf(target));
  EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));

  std::string file = tmp.file("file");
  writeFile(file, "x");
  // A plain file under the name is refused even when adoption is asked for.
  EXPECT_THROW(plat::mkDir(file.c_str(), true, true), plat::SystemException);

  uid_t other = otherUser();
  if (other == uid_t(-1)) GTEST_SKIP() << "cannot give a directory to another user";
  std::string foreign = tmp.file("foreign");
  ASSERT_EQ(0, mkdir(foreign.c_str(), 0777));
  ASSERT_EQ(0, chmod(foreign.c_str(), 0777));
  // gid_t(-1) leaves the group unchanged.
  ASSERT_EQ(0, chown(foreign.c_str(), other, gid_t(-1)));
  try {
    plat::mkDir(foreign.c_str(), true, true);
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    // The directory belongs to another user, so adoption fails with EPERM and leaves its owner and
    // mode as they were.
    EXPECT_EQ(EPERM, e.errorNumber()) << e.str();
  }
  EXPECT_EQ(other, statOf(foreign).st_uid);
  EXPECT_EQ(0777u, modeOf(foreign));
  // EPERM is not ENOENT, so mkDirRecursive rethrows rather than trying parents.
  EXPECT_THROW(plat::mkDirRecursive(foreign.c_str(), true, true), plat::SystemException);
}

TEST(MkDir, RecursiveCreatesEveryMissingParent) {
  TempDir tmp;
  std::string deep = tmp.file("a/b/c");
  EXPECT_TRUE(plat::mkDirRecursive(deep.c_str(), true));
  // The private flag is passed down, so every level made is 0700.
  for (const char* d : {"a", "a/b", "a/b/c"}) EXPECT_EQ(0700u, modeOf(tmp.file(d))) << d;
  EXPECT_FALSE(plat::mkDirRecursive(deep.c_str(), true));
  writeFile(tmp.file("f"), "x");
  // "f" is a file, so mkdir fails with an error other than ENOENT and no parent is tried.
  EXPECT_THROW(plat::mkDirRecursive(tmp.file("f/x/y").c_str()), plat::SystemException);
}

TEST(MkDir, MatchParentTakesOwnerGroupAndMaskedMode) {
  TempDir tmp;
  std::string parent = tmp.file("p");
  ASSERT_EQ(0, mkdir(parent.c_str(), 0700));
  // chmod after mkdir because the umask may strip bits from the mode mkdir gets.
  ASSERT_EQ(0, chmod(parent.c_str(), 02775));
  uid_t other = otherUser();
  // As root the parent is given away, which shows the owner really is copied; otherwise both
  // owners are the test's own.
  if (other != uid_t(-1)) {
    ASSERT_EQ(0, chown(parent.c_str(), other, gid_t(-1)));
  }
  struct stat ps = statOf(parent);

  std::string open = parent + "/open";
  EXPECT_TRUE(plat::mkDirMatchParent(open.c_str(), false));
  struct stat os = statOf(open);
  EXPECT_EQ(ps.st_uid, os.st_uid);
  EXPECT_EQ(ps.st_gid, os.st_gid);
  // 02775 masked with 07755 gives 02755.
  EXPECT_EQ(02755u, os.st_mode & 07777);

  std::string priv = parent + "/priv";
  EXPECT_TRUE(plat::mkDirMatchParent(priv.c_str(), true));
  // 02775 masked with 07700 gives 02700.
  EXPECT_EQ(02700u, modeOf(priv));
  // An existing directory gives false and is not changed again.
  EXPECT_FALSE(plat::mkDirMatchParent(priv.c_str(), true));
}

TEST(RmDir, RecursiveRemovalDoesNotFollowLinks) {
  TempDir tmp;
  std::string outside = tmp.file("outside");
  ASSERT_EQ(0, mkdir(outside.c_str(), 0755));
  writeFile(outside + "/keep", "x");
  std::string tree = tmp.file("tree");
  ASSERT_TRUE(plat::mkDirRecursive((tree + "/a/b").c_str()));
  writeFile(tree + "/a/b/f", "x");
  writeFile(tree + "/g", "x");
  ASSERT_EQ(0, symlink(outside.c_str(), (tree + "/a/link").c_str()));

  try {
    // Without recursion, rmdir meets the remaining entries and fails with ENOTEMPTY.
    plat::rmDir(tree.c_str(), false);
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    EXPECT_EQ(systemText("rmDir(" + tree + ")", ENOTEMPTY), e.str());
  }
  plat::rmDir(tree.c_str(), true);
  EXPECT_FALSE(plat::pathExists(tree.c_str()));
  // a/link was removed as a link, so the file behind it survives.
  EXPECT_TRUE(plat::pathExists((outside + "/keep").c_str()));
  // The tree is gone, so the removal fails quietly with false.
  EXPECT_FALSE(plat::tryRmDir(tree.c_str(), true));
  EXPECT_FALSE(plat::isDir(tree.c_str()));
  EXPECT_TRUE(plat::isDir(outside.c_str()));
}

TEST(WorkingDirectory, GetCwdGrowsPastItsFirstBuffer) {
  TempDir tmp;
  std::string deep = tmp.path();
  while (deep.size() < 1500) deep += "/" + std::string(100, 'd');
  ASSERT_TRUE(plat::mkDirRecursive(deep.c_str()));
  plat::String before = plat::getCwd();
  plat::chDir(deep.c_str());
  plat::String now = plat::getCwd();
  // Returns to the old directory before any assertion can end the test, since the working
  // directory is shared by the whole process.
  plat::chDir(before.str());
  char real[4096];
  // getcwd reports the resolved path, so the result is compared against realpath in case the
  // temporary directory is reached through a link.
  ASSERT_TRUE(realpath(deep.c_str(), real));
  EXPECT_STREQ(real, now.str());
  EXPECT_STREQ(before.str(), plat::getCwd().str());
  EXPECT_FALSE(plat::tryChDir(tmp.file("missing").c_str()));
  EXPECT_THROW(plat::chDir(tmp.file("missing").c_str()), plat::SystemException);
}

TEST(FindFile, InDirsTakesTheFirstDirectoryThatHasIt) {
  TempDir tmp;
  for (const char* d : {"a", "b", "c"}) ASSERT_TRUE(plat::mkDir(tmp.file(d).c_str()));
  writeFile(tmp.file("b/x"), "b");
  writeFile(tmp.file("c/x"), "c");
  plat::CStrVector dirs;
  dirs.add(tmp.file("a").c_str());
  // The trailing slash shows no second '/' is added. b comes before c, which also holds x, and a
  // holds none.
  dirs.add((tmp.file("b") + "/").c_str());
  dirs.add(tmp.file("c").c_str());
  EXPECT_EQ(tmp.file("b/x"), plat::findFileInDirs(dirs, "x").str());
  EXPECT_TRUE(plat::findFileInDirs(dirs, "y").isNull());
}

TEST(FindFile, InTreeSearchesSubdirectoriesAndSurvivesLinkLoops) {
  TempDir tmp;
  ASSERT_TRUE(plat::mkDirRecursive(tmp.file("t/a/b/c").c_str()));
  writeFile(tmp.file("t/a/b/c/target"), "x");
  // loop points back at t, so a search that followed links would never end.
  ASSERT_EQ(0, symlink("..", tmp.file("t/a/loop").c_str()));
  EXPECT_EQ(tmp.file("t/a/b/c/target"), plat::findFileInTree(tmp.file("t").c_str(), "target").str());
  EXPECT_TRUE(plat::findFileInTree(tmp.file("t").c_str(), "none").isNull());
  // A missing start directory yields null instead of throwing.
  EXPECT_TRUE(plat::findFileInTree(tmp.file("missing").c_str(), "target").isNull());
}

TEST(MakeUniqueFilename, SanitisesThenNumbersBeforeTheExtension) {
  TempDir tmp;
  const std::string d = tmp.path();
  // The '/' in the name becomes '-'.
  EXPECT_EQ(d + "/a-b.txt", plat::makeUniqueFilename(d.c_str(), "a/b.txt", " (", ")", 5).str());
  writeFile(d + "/a-b.txt", "x");
  EXPECT_EQ(d + "/a-b (1).txt", plat::makeUniqueFilename(d.c_str(), "a/b.txt", " (", ")", 5).str());
  // A dangling link is taken too.
  ASSERT_EQ(0, symlink("nowhere", (d + "/a-b (1).txt").c_str()));
  EXPECT_EQ(d + "/a-b (2).txt", plat::makeUniqueFilename(d.c_str(), "a/b.txt", " (", ")", 5).str());
  writeFile(d + "/noext", "x");
  // Without a '.', the number goes at the very end.
  EXPECT_EQ(d + "/noext_1", plat::makeUniqueFilename(d.c_str(), "noext", "_", "", 1).str());
  writeFile(d + "/noext_1", "x");
  try {
    // With maxTries 1 only noext and noext_1 are tried, and both exist.
    plat::makeUniqueFilename(d.c_str(), "noext", "_", "", 1);
    ADD_FAILURE() << "no exception";
  } catch (plat::Exception& e) {
    EXPECT_STREQ("Too many files with same name", e.str());
  }
}

}  // namespace
