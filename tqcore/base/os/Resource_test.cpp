/*
 * Tests loading resources from an application bundle. The outer test builds Test.app with
 * Contents/MacOS and Contents/Resources in a temp directory and copies this test binary into
 * MacOS. It then runs that copy in a child, filtered to ResourceInBundle only, with the child's
 * stdout captured in a log file. The inner test skips itself outside a bundle, so in a plain run
 * only the outer test does real work. The outer test then checks that the child exited with 0,
 * passed one test and skipped none.
 */
#include "tqcore/base/plat/Resource.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "testsupport/TempDir.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Copies exactly size bytes, so the data does not need a terminating zero.
std::string text(const plat::ResourceData& r) {
  return std::string(reinterpret_cast<const char*>(r.data), r.size);
}

// Runs inside a copy of this program placed in an application bundle (see
// below), where the resource directory is the bundle's own and is handed to
// the cache as start-up does; skipped in a plain run so that nothing is
// written beside the build's executables.
TEST(ResourceInBundle, CachesReadsAndRetriesFailures) {
  plat::String bundle = os::getBundlePath(false);
  if (bundle.isNull()) GTEST_SKIP() << "runs inside a bundle only";
  std::string dir = os::getResourceDir().str();
  ASSERT_EQ(std::string(bundle.str()) + "/Contents/Resources", dir);
  plat::setResourceDir(dir.c_str());

  writeFile(dir + "/langs.txt", "en de fr");
  plat::ResourceData first = plat::getResource("langs.txt");
  EXPECT_EQ("en de fr", text(first));
  plat::fileRemove((dir + "/langs.txt").c_str());
  plat::ResourceData second = plat::getResource("langs.txt");
  // The second call succeeds after the file is removed and returns the same pointer and size,
  // which shows the first read was cached.
  EXPECT_EQ(first.data, second.data);
  EXPECT_EQ(first.size, second.size);

  std::string missing = dir + "/cacerts.pem";
  try {
    plat::getResource("cacerts.pem");
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    EXPECT_EQ(ENOENT, e.errorNumber());
    // The message quotes the full path, then gives the strerror text and the number in
    // parentheses.
    EXPECT_EQ("Error opening \"" + missing + "\": " + strerror(ENOENT) + " (" +
                  std::to_string(ENOENT) + ")",
              e.str());
  }
  // Once the file exists, the same name loads, so a failed lookup is not remembered.
  writeFile(missing, "pem");
  EXPECT_EQ("pem", text(plat::getResource("cacerts.pem")));

  // Only files of the resource directory itself are resources.
  writeFile(std::string(bundle.str()) + "/Contents/strings.x.po", "outside");
  try {
    // A name that climbs out of the resource directory fails with EINVAL, even though the target
    // file exists.
    plat::getResource("../strings.x.po");
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    EXPECT_EQ(EINVAL, e.errorNumber()) << e.str();
  }

  writeFile(dir + "/empty.po", "");
  try {
    plat::getResource("empty.po");
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    // An empty file fails at the read; 24 is the length of the prefix "Reading from file failed".
    EXPECT_EQ(0, strncmp("Reading from file failed", e.str(), 24)) << e.str();
  }
  // After the file is rewritten with content it loads, so the earlier read failure was not cached
  // either.
  writeFile(dir + "/empty.po", "msgid");
  EXPECT_EQ("msgid", text(plat::getResource("empty.po")));
}

TEST(Resource, ComeFromTheBundleResourceDirectory) {
  TempDir tmp;
  std::string macos = tmp.file("Test.app/Contents/MacOS");
  ASSERT_TRUE(plat::mkDirRecursive(macos.c_str()));
  ASSERT_TRUE(plat::mkDir(tmp.file("Test.app/Contents/Resources").c_str()));
  std::string exe = macos + "/test";
  std::error_code ec;
  std::filesystem::copy_file("/proc/self/exe", exe, ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_EQ(0, chmod(exe.c_str(), 0755));
  std::string log = tmp.file("child.log");

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // stdout is sent to the log before exec so the parent can read the child's test output; exit
    // codes 3 and 4 mean the log could not be opened and exec failed.
    FILE* out = freopen(log.c_str(), "w", stdout);
    if (!out) _exit(3);
    execl(exe.c_str(), exe.c_str(), "--gtest_filter=ResourceInBundle.*", (char*)nullptr);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  std::string output = testsupport::readFile(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  // Finding no SKIPPED proves the child really ran inside the bundle.
  EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
  EXPECT_EQ(std::string::npos, output.find("SKIPPED")) << output;
}

}  // namespace
