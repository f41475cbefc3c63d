/*
 * Tests for symlink resolution, absolute paths and the secure-path checks, run against real
 * directories. Each test builds files and links in a temporary directory. It compares results with
 * that directory's physical path, so links in the temporary path itself do not matter. The tests
 * cover the 32-link limit, how ".." behaves after a link, the error numbers of failing steps, the
 * fatal assertion on a relative path, and ownership checks, which need root and a tree built at
 * the file system root.
 */
#include "tqcore/base/plat/RealPath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testsupport/TempDir.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// The temporary directory without links in its own path.
std::string realDir(const TempDir& tmp) {
  // The temporary path may pass through links of its own, and resolveSymlinks would expand them,
  // so expected paths are built from the physical path.
  char real[PATH_MAX];
  EXPECT_TRUE(realpath(tmp.path().c_str(), real));
  return real;
}

// link0 -> link1 -> ... -> link<n-1> -> target; returns the path of link0.
std::string linkChain(const std::string& dir, int n) {
  writeFile(dir + "/target", "x");
  for (int i = 0; i < n; ++i) {
    // The last link points at the regular file target, so n links give exactly n hops.
    std::string to = i + 1 < n ? "link" + std::to_string(i + 1) : "target";
    EXPECT_EQ(0, symlink(to.c_str(), (dir + "/link" + std::to_string(i)).c_str()));
  }
  return dir + "/link0";
}

int errorOf(const std::string& path, std::string* text = nullptr) {
  try {
    plat::resolveSymlinks(path.c_str());
  } catch (plat::SystemException& e) {
    if (text) *text = e.str();
    return e.errorNumber();
  }
  // 0 means no SystemException was thrown.
  return 0;
}

TEST(ResolveSymlinks, FollowsThirtyTwoLinksAndRefusesThirtyThree) {
  TempDir a, b;
  std::string dirA = realDir(a), dirB = realDir(b);
  // 32 hops stays within MaxLinkDepth, so the chain resolves to the file.
  EXPECT_EQ(dirA + "/target", plat::resolveSymlinks(linkChain(dirA, 32).c_str()).str());

  std::string start = linkChain(dirB, 33), text;
  // The 33rd hop exceeds the limit, so resolution fails with ELOOP.
  EXPECT_EQ(ELOOP, errorOf(start, &text));
  // The text is "realpath(<path>)", then the system error text, then the error number in
  // parentheses.
  EXPECT_EQ("realpath(" + start + "): Too many levels of symbolic links (" +
                std::to_string(ELOOP) + ")",
            text);
}

TEST(ResolveSymlinks, ResolvesLinksInsideThePathPhysically) {
  TempDir tmp;
  std::string d = realDir(tmp);
  ASSERT_TRUE(plat::mkDirRecursive((d + "/a/b").c_str()));
  writeFile(d + "/a/c", "x");
  // A relative link target is walked from the directory holding the link, here d.
  ASSERT_EQ(0, symlink("a/b", (d + "/rel").c_str()));
  ASSERT_EQ(0, symlink((d + "/a").c_str(), (d + "/abs").c_str()));
  // "rel/.." is "a", not the directory holding "rel".
  EXPECT_EQ(d + "/a/c", plat::resolveSymlinks((d + "/rel/../c").c_str()).str());
  EXPECT_EQ(d + "/a/b", plat::resolveSymlinks((d + "/abs//b").c_str()).str());
  // A path without links comes back unchanged, "./" included.
  EXPECT_EQ(d + "/a/./b", plat::resolveSymlinks((d + "/a/./b").c_str()).str());
  EXPECT_STREQ("/", plat::resolveSymlinks("/").str());

  // c is a regular file, yet another component follows it.
  EXPECT_EQ(ENOTDIR, errorOf(d + "/a/c/x"));
  // The lookup of "missing" fails first.
  EXPECT_EQ(ENOENT, errorOf(d + "/missing/x"));
}

// Apart from the test above: a death test runs its test again in a child,
// which would leave a temporary folder of its own behind.
TEST(ResolveSymlinks, ARelativePathIsAFatalAssertion) {
  EXPECT_DEATH(plat::resolveSymlinks("relative"), "path\\[0\\] == '/'");
}

TEST(ResolveSymlinks, DotDotStepsBackFromWhereTheLinkLeadsAsTheKernelDoes) {
  TempDir tmp;
  std::string d = realDir(tmp);
  ASSERT_TRUE(plat::mkDirRecursive((d + "/d/e").c_str()));
  ASSERT_TRUE(plat::mkDirRecursive((d + "/d/x/y").c_str()));
  writeFile(d + "/g", "not opened");
  writeFile(d + "/d/g", "opened");
  writeFile(d + "/d/x/g", "opened through two links");
  ASSERT_EQ(0, symlink("d/e", (d + "/deep").c_str()));
  ASSERT_EQ(0, symlink("x/y", (d + "/d/e2").c_str()));
  ASSERT_EQ(0, symlink("d/e2", (d + "/deep2").c_str()));
  struct Case {
    const char* path;
    const char* resolved;
  } cases[] = {
      {"/deep/../g", "/d/g"},
      {"/deep2/../g", "/d/x/g"},
      {"/deep/../../g", "/g"},
      {"/deep2/./../../e/../g", "/d/g"},
  };
  for (const Case& c : cases) {
    std::string path = d + c.path;
    EXPECT_EQ(d + c.resolved, plat::resolveSymlinks(path.c_str()).str()) << c.path;
    EXPECT_EQ(d + c.resolved, plat::absolutePath(path.c_str()).str()) << c.path;
    // The file the kernel opens is the one the resolved path names.
    struct stat opened, named;
    // stat follows the links as the kernel does, so equal inodes show that the resolved path names
    // the file actually reached.
    ASSERT_EQ(0, stat(path.c_str(), &opened)) << c.path;
    ASSERT_EQ(0, stat((d + c.resolved).c_str(), &named)) << c.path;
    EXPECT_EQ(opened.st_ino, named.st_ino) << c.path;
  }
}

TEST(AbsolutePath, JoinsTheWorkingDirectoryNormalisesAndResolves) {
  TempDir tmp;
  std::string d = realDir(tmp);
  ASSERT_TRUE(plat::mkDir((d + "/x").c_str()));
  writeFile(d + "/y", "y");
  ASSERT_EQ(0, symlink("y", (d + "/l").c_str()));
  plat::String before = plat::getCwd();
  plat::chDir(tmp.path().c_str());
  // "x/../l": x is under d, ".." returns to d, and the link l leads to y.
  plat::String fromRelative = plat::absolutePath("x/../l");
  // The working directory is restored before the checks, so a failed expectation does not leave
  // the process elsewhere.
  plat::chDir(before.str());
  EXPECT_EQ(d + "/y", fromRelative.str());
  // The repeated slash and the trailing slash both go.
  EXPECT_EQ(d + "/x", plat::absolutePath((d + "//x/").c_str()).str());
}

TEST(SecurePath, AcceptsRootOwnedPathsAndRefusesWritableOrForeignOnes) {
  EXPECT_NO_THROW(plat::checkPathSecure("/"));
  TempDir tmp;
  std::string d = realDir(tmp);
  // Mode 0777 makes the directory writable by group and others.
  ASSERT_EQ(0, chmod(d.c_str(), 0777));
  try {
    // The prefixes are checked from "/" down, so a writable prefix is refused before the lookup of
    // the missing x could throw ENOENT.
    plat::checkPathSecure((d + "/x").c_str());
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException&) {
    ADD_FAILURE() << "a writable directory must be refused before its entries are looked at";
  } catch (plat::Exception& e) {
    EXPECT_NE(nullptr, strstr(e.str(), ": permissions are not restrictive enough")) << e.str();
  }
  EXPECT_DEATH(plat::checkPathSecure("x"), "path\\[0\\] == '/'");

  try {
    // A target is given and the path is missing, so the existence check fails before any
    // resolution.
    plat::resolveSecurePath((d + "/missing").c_str(), "/opt/target");
    ADD_FAILURE() << "no exception";
  } catch (plat::Exception& e) {
    EXPECT_EQ(d + "/missing must be created and point to /opt/target", e.str());
  }
}

TEST(SecurePath, ChecksEveryPrefixOwner) {
  // Only root can create directories owned by root and then hand one to another user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root-owned directories of our own";
  struct passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  // The temporary directory sits below a world-writable /tmp, so build the
  // secure tree at the root.
  char tmpl[] = "/tqsecure-XXXXXX";
  if (!mkdtemp(tmpl)) GTEST_SKIP() << "cannot make a directory at the root";
  std::string root = tmpl;
  // The destructor removes the tree even when an ASSERT ends the test early.
  struct Remover {
    std::string path;
    ~Remover() { plat::tryRmDir(path.c_str(), true); }
  } remover{root};
  ASSERT_EQ(0, chmod(root.c_str(), 0755));
  ASSERT_TRUE(plat::mkDir((root + "/ok").c_str()));
  ASSERT_EQ(0, chmod((root + "/ok").c_str(), 0755));
  ASSERT_TRUE(plat::mkDir((root + "/theirs").c_str()));
  ASSERT_EQ(0, chmod((root + "/theirs").c_str(), 0755));
  // gid_t(-1) leaves the group unchanged; only the owner becomes nobody.
  ASSERT_EQ(0, chown((root + "/theirs").c_str(), nobody->pw_uid, gid_t(-1)));

  EXPECT_NO_THROW(plat::checkPathSecure((root + "/ok").c_str()));
  // The path exists, so giving a target does not throw, and the root-owned tree passes the checks.
  EXPECT_EQ(root + "/ok", plat::resolveSecurePath((root + "/ok").c_str(), "x").str());
  try {
    plat::checkPathSecure((root + "/theirs").c_str());
    ADD_FAILURE() << "no exception";
  } catch (plat::Exception& e) {
    EXPECT_EQ(root + "/theirs: permissions are not restrictive enough", e.str());
  }
  try {
    // Every prefix passes, so the failure is the lstat of the missing last entry.
    plat::checkPathSecure((root + "/none").c_str());
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    EXPECT_EQ(ENOENT, e.errorNumber());
  }
}

}  // namespace
