// copyApp with the real copy tool into temporary folders, and with a
// stand-in that fails or records that it ran.
#include "libs/adminhelper/AppCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "libs/adminhelper/SystemNames.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/os/DirEnum.h"
#include "tqcore/base/plat/Exception.h"

namespace tqSetup {
namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The names in dir, sorted.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  os::DirEnum e(dir.c_str());
  while (const char* name = e.next()) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A source folder holding "Ploxa Viewer.app" and a target folder holding
// an older bundle of that name.
class AppCopyTest : public ::testing::Test {
protected:
  AppCopyTest() {
    mkdir(src.c_str(), 0755);
    mkdir(dst.c_str(), 0755);
    mkdir(newApp.c_str(), 0755);
    mkdir((newApp + "/Contents").c_str(), 0755);
    writeFile(newApp + "/Contents/Info.plist", "new");
    symlink("Info.plist", (newApp + "/Contents/link").c_str());
    mkdir(oldApp.c_str(), 0755);
    writeFile(oldApp + "/old-only", "old");
  }

  testsupport::TempDir dir;
  std::string src = dir.file("Volumes"), dst = dir.file("Applications");
  std::string newApp = src + "/Ploxa Viewer.app", oldApp = dst + "/Ploxa Viewer.app";
};

// A stand-in cp that records its run, leaves half a bundle in the folder
// it was to copy into (its last argument) and exits with status.
struct FakeCp {
  explicit FakeCp(int status) {
    writeFile(script, "#!/bin/sh\necho ran >> '" + record +
                          "'\nfor a; do last=$a; done\nmkdir -p \"$last/Ploxa Viewer.app/half\"\nexit " +
                          std::to_string(status) + "\n");
    chmod(script.c_str(), 0700);
    names.cp = script.c_str();
  }
  bool ran() const { return exists(record); }
  testsupport::TempDir dir;
  std::string script = dir.file("cp"), record = dir.file("record");
  SystemNames names = systemNames();
};

TEST_F(AppCopyTest, CopyReplacesTheOldBundleAndLeavesNothingElse) {
  copyApp(src.c_str(), dst.c_str(), "Ploxa Viewer.app");
  EXPECT_EQ(std::vector<std::string>{"Ploxa Viewer.app"}, entries(dst));
  EXPECT_EQ("new", readFile(oldApp + "/Contents/Info.plist"));
  EXPECT_FALSE(exists(oldApp + "/old-only"));
  char target[64] = {};
  EXPECT_EQ(10, readlink((oldApp + "/Contents/link").c_str(), target, sizeof target - 1));
  // Into a folder without one, and again from a source folder given with "/".
  testsupport::TempDir other;
  copyApp((src + "/").c_str(), (other.path() + "/").c_str(), "Ploxa Viewer.app");
  EXPECT_EQ(std::vector<std::string>{"Ploxa Viewer.app"}, entries(other.path()));
  EXPECT_EQ("new", readFile(other.file("Ploxa Viewer.app/Contents/Info.plist")));
}

TEST_F(AppCopyTest, FailedCopyKeepsTheOldBundle) {
  // An ordinary user's copy fails with the tool; root copies by itself and
  // refuses what is no file, folder or link, after copying what came before.
  FakeCp cp(1);
  ScopedSystemNames names(cp.names);
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, mkfifo((newApp + "/Contents/zz-fifo").c_str(), 0600));
  }
  try {
    copyApp(src.c_str(), dst.c_str(), "Ploxa Viewer.app");
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(root ? "Not a plain file, folder or link: zz-fifo" : "Copying app failed: exit code 1", e.str());
  }
  EXPECT_EQ(!root, cp.ran());
  EXPECT_EQ(std::vector<std::string>{"Ploxa Viewer.app"}, entries(dst));
  EXPECT_EQ(std::vector<std::string>{"old-only"}, entries(oldApp));
  EXPECT_EQ("old", readFile(oldApp + "/old-only"));
}

TEST_F(AppCopyTest, BadNamesAndSourcesAreRefusedBeforeAnythingIsTouched) {
  FakeCp cp(0);
  ScopedSystemNames names(cp.names);
  writeFile(src + "/file.app", "not a bundle");
  symlink(newApp.c_str(), (src + "/Linked.app").c_str());
  struct Case {
    std::string source;
    const char* app;
  };
  const Case cases[] = {
      {src, ""}, {src, "."}, {src, ".."}, {src, "a/b.app"}, {src, "x"}, {src, "/Ploxa Viewer.app"},
      {src, "../Applications/Ploxa Viewer.app"}, {src, nullptr},
      {src + "/missing", "Ploxa Viewer.app"}, {src + "/file.app", "Ploxa Viewer.app"},
      {"", "Ploxa Viewer.app"}, {src, "Missing.app"}, {src, "file.app"}, {src, "Linked.app"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.app ? c.app : "(null)") + " in " + c.source);
    EXPECT_THROW(copyApp(c.source.c_str(), dst.c_str(), c.app), plat::Exception);
    EXPECT_FALSE(cp.ran());
    EXPECT_EQ(std::vector<std::string>{"Ploxa Viewer.app"}, entries(dst));
    EXPECT_EQ(std::vector<std::string>{"old-only"}, entries(oldApp));
  }
}

TEST_F(AppCopyTest, AsRootTheCopyIsRootsWithoutSetIdOrOthersWriteBits) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const uid_t user = 4321;
  std::string tool = newApp + "/Contents/tool", shared = newApp + "/Contents/Shared";
  writeFile(tool, "#!/bin/sh\n");
  ASSERT_EQ(0, chown(tool.c_str(), user, user));
  ASSERT_EQ(0, chmod(tool.c_str(), 06755));
  ASSERT_EQ(0, mkdir(shared.c_str(), 0755));
  ASSERT_EQ(0, chown(shared.c_str(), user, user));
  ASSERT_EQ(0, chmod(shared.c_str(), 02777));
  std::string open = newApp + "/Contents/Shared/open";
  writeFile(open, "x");
  ASSERT_EQ(0, chmod(open.c_str(), 0666));
  // A link out of the bundle: changed itself, its target left alone.
  std::string outside = dir.file("outside");
  writeFile(outside, "x");
  ASSERT_EQ(0, chown(outside.c_str(), user, user));
  ASSERT_EQ(0, chmod(outside.c_str(), 04755));
  ASSERT_EQ(0, symlink(outside.c_str(), (newApp + "/Contents/out").c_str()));
  ASSERT_EQ(0, lchown((newApp + "/Contents/out").c_str(), user, user));

  struct stat info;
  ASSERT_EQ(0, stat((newApp + "/Contents/Info.plist").c_str(), &info));
  copyApp(src.c_str(), dst.c_str(), "Ploxa Viewer.app");

  struct Expect {
    const char* name;
    mode_t mode;  // 0: a link
  };
  const Expect expected[] = {
      {"tool", 0755}, {"Shared", 0755}, {"Shared/open", 0644}, {"Info.plist", info.st_mode & 0755}, {"out", 0}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    struct stat st;
    ASSERT_EQ(0, lstat((oldApp + "/Contents/" + e.name).c_str(), &st));
    EXPECT_EQ(0u, st.st_uid);
    EXPECT_EQ(0u, st.st_gid);
    if (e.mode) {
      EXPECT_EQ(e.mode, st.st_mode & 07777);
    }
  }
  struct stat st;
  ASSERT_EQ(0, stat(outside.c_str(), &st));
  EXPECT_EQ(user, st.st_uid);
  EXPECT_EQ(04755u, st.st_mode & 07777);
}

}  // namespace
}  // namespace tqSetup
