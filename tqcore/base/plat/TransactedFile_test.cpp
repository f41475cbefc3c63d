/*
 * Tests plat::TransactedFile in throwaway directories. Text is written through the temporary
 * "<target>.tmp", and the target changes only on commit. The cases cover an abandoned write,
 * copied and private permissions, a target that does not exist yet, a symlink planted at the
 * temporary name, and a temporary that cannot be created.
 */
#include "tqcore/base/plat/TransactedFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TempDir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/FilePtr.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// lstat does not follow links, so a dangling symlink also counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// stat follows links; the low twelve bits are the permission and special bits.
int permsOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(0, stat(path.c_str(), &st));
  return st.st_mode & 07777;
}

// Writes through the open FILE*, so it is only usable before commit.
void put(plat::TransactedFile& f, const char* text) { fputs(text, f.file()); }

// Without commit the destructor removes the temporary file and the target keeps "old".
TEST(TransactedFile, AbandonedFileLeavesTargetAndNoTemporary) {
  testsupport::TempDir dir;
  std::string target = dir.file("conf");
  writeFile(target, "old");
  {
    plat::TransactedFile f(target.c_str());
    EXPECT_EQ(target + ".tmp", f.tempPath());
    put(f, "new");
  }
  EXPECT_EQ("old", readFile(target));
  EXPECT_FALSE(exists(target + ".tmp"));
}

// The target's 0640 is copied. Then 0664 with FlagPrivate keeps only the owner's bits, which gives
// 0600. Nothing was written, so the target becomes empty.
TEST(TransactedFile, CommitReplacesTargetKeepingItsPermissions) {
  testsupport::TempDir dir;
  std::string target = dir.file("conf");
  writeFile(target, "old");
  ASSERT_EQ(0, chmod(target.c_str(), 0640));
  {
    plat::TransactedFile f(target.c_str());
    put(f, "new content");
    f.commit();
    EXPECT_EQ(nullptr, f.file());
    EXPECT_STREQ("", f.tempPath());
  }
  EXPECT_EQ("new content", readFile(target));
  EXPECT_EQ(0640, permsOf(target));
  EXPECT_FALSE(exists(target + ".tmp"));

  // With the private flag the copied bits keep only the owner's.
  ASSERT_EQ(0, chmod(target.c_str(), 0664));
  plat::TransactedFile priv(target.c_str(), plat::FilePtr::FlagPrivate);
  priv.commit();
  EXPECT_EQ(0600, permsOf(target));
  EXPECT_EQ("", readFile(target));
}

// A private file replacing one that others could read is the owner's from
// its creation on: the temporary file is never open to them.
TEST(TransactedFile, PrivateFileIsNeverOpenToOthers) {
  // The temporary file is checked right after construction and is already 0600, although the
  // target is 0644 and the umask 022 would allow 0644.
  testsupport::TempDir dir;
  std::string target = dir.file("conf");
  writeFile(target, "old");
  ASSERT_EQ(0, chmod(target.c_str(), 0644));
  mode_t umaskBefore = umask(022);
  {
    plat::TransactedFile f(target.c_str(), plat::FilePtr::FlagPrivate);
    EXPECT_EQ(0600, permsOf(target + ".tmp"));
    put(f, "secret");
    f.commit();
  }
  umask(umaskBefore);
  EXPECT_EQ(0600, permsOf(target));
  EXPECT_EQ("secret", readFile(target));
}

// With no target nothing is copied, and the umask may clear bits of the 0600 mode, so only the
// group and other bits are checked.
TEST(TransactedFile, NewTargetIsCreated) {
  testsupport::TempDir dir;
  std::string target = dir.file("fresh");
  plat::TransactedFile f(target.c_str(), plat::FilePtr::FlagPrivate);
  put(f, "x");
  EXPECT_FALSE(exists(target));
  f.commit();
  EXPECT_EQ("x", readFile(target));
  EXPECT_EQ(0, permsOf(target) & 077);
}

// The constructor removes the link and creates a fresh file, so the victim keeps its content and
// the target ends up a regular file, not a link.
TEST(TransactedFile, LinkPlantedAtTheTemporaryNameIsNotFollowed) {
  testsupport::TempDir dir;
  std::string target = dir.file("conf");
  std::string victim = dir.file("victim");
  writeFile(target, "old");
  writeFile(victim, "precious");
  ASSERT_EQ(0, symlink(victim.c_str(), (target + ".tmp").c_str()));
  {
    plat::TransactedFile f(target.c_str());
    put(f, "new");
    f.commit();
  }
  EXPECT_EQ("precious", readFile(victim));
  EXPECT_EQ("new", readFile(target));
  struct stat st;
  ASSERT_EQ(0, lstat(target.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The missing directory makes creating the temporary fail with ENOENT. The message has the form
// "Error opening \"<path>.tmp\"" followed by the system error text and number.
TEST(TransactedFile, UncreatableTemporaryThrows) {
  testsupport::TempDir dir;
  std::string target = dir.file("missing-dir/conf");
  try {
    plat::TransactedFile f(target.c_str());
    FAIL() << "created in a missing directory";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(ENOENT, e.errorNumber());
    EXPECT_EQ("Error opening \"" + target + ".tmp\": No such file or directory (2)",
              std::string(e.str()));
  }
}

}  // namespace
