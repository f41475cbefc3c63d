// The disk-image tool is a stand-in script put in the system names table:
// it records each command line and answers "attach" with a chosen output
// and exit status. The mount-point prefix is pointed at a temporary folder
// for the tests that look into the mounted image.
#include "libs/tqSetup/DmgExtract.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "libs/adminhelper/SystemNames.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"

namespace tqSetup {
namespace {

using testsupport::readFile;
using testsupport::writeFile;

// A stand-in hdiutil: each run appends its arguments, one per line and
// then "--", to the record; "attach" prints the output file and exits with
// the status given.
class FakeHdiutil {
public:
  FakeHdiutil(const std::string& output, int status, const std::string& extra = "") {
    writeFile(dir_.file("output"), output);
    std::string script = dir_.file("hdiutil");
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" -- >> '" + dir_.file("record") +
                          "'\nif [ \"$1\" = attach ]; then\n" + extra + "  cat '" +
                          dir_.file("output") + "'\n  exit " + std::to_string(status) +
                          "\nfi\nexit 0\n");
    chmod(script.c_str(), 0700);
    names_ = systemNames();
    script_ = script;
    names_.hdiutil = script_.c_str();
    volumes_ = dir_.file("Volumes") + "/";
  }
  // Mount points are looked for under the real "/Volumes/" unless
  // localVolumes() was called.
  void localVolumes() {
    names_.volumes = volumes_.c_str();
    mkdir(volumes_.c_str(), 0700);
  }
  void setOutput(const std::string& output) { writeFile(dir_.file("output"), output); }
  std::string recorded() const {
    struct stat st;
    return stat(dir_.file("record").c_str(), &st) == 0 ? readFile(dir_.file("record")) : "";
  }
  const SystemNames& names() const { return names_; }
  const std::string& volumes() const { return volumes_; }

private:
  testsupport::TempDir dir_;
  std::string script_, volumes_;
  SystemNames names_;
};

std::string errorOf(const std::function<void()>& f, std::string* type = nullptr) {
  try {
    f();
  } catch (const plat::Exception& e) {
    if (type) *type = e.typeName();
    return e.str();
  }
  return "(no exception)";
}

TEST(DmgExtract, MountPointComesFromTheVolumeLineAndTheDestructorDetachesIt) {
  FakeHdiutil tool("/dev/disk4\tGUID_partition_scheme\t\n"
                   "/dev/disk4s1\tApple_HFS\t/Volumes/Ploxa Viewer  \n",
                   0);
  ScopedSystemNames names(tool.names());
  {
    DmgExtract dmg("/tmp/run/Ploxa Viewer.dmg");
    EXPECT_STREQ("/Volumes/Ploxa Viewer", dmg.mountPoint());
    EXPECT_EQ("attach\n/tmp/run/Ploxa Viewer.dmg\n--\n", tool.recorded());
  }
  EXPECT_EQ("attach\n/tmp/run/Ploxa Viewer.dmg\n--\ndetach\n/Volumes/Ploxa Viewer\n--\n",
            tool.recorded());
}

TEST(DmgExtract, FailedMountsThrowTheirMessages) {
  struct Case {
    const char* output;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"/dev/disk4s1\tApple_HFS\t/Volumes/Ploxa Viewer\n", 2, "Mounting DMG failed: exit code 2"},
      {"", 1, "Mounting DMG failed: exit code 1"},
      {"/dev/disk4\tGUID_partition_scheme\t\n/dev/disk4s1\tApple_HFS\t\n", 0,
       "Mounting DMG failed: cannot determine volume"},
      {"", 0, "Mounting DMG failed: cannot determine volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    FakeHdiutil tool(c.output, c.status);
    ScopedSystemNames names(tool.names());
    EXPECT_EQ(c.error, errorOf([] { DmgExtract dmg("x.dmg"); }));
    // Nothing was mounted, so nothing is detached.
    EXPECT_EQ("attach\nx.dmg\n--\n", tool.recorded());
  }

  SystemNames missing = systemNames();
  missing.hdiutil = "/nonexistent/hdiutil";
  ScopedSystemNames names(missing);
  EXPECT_THROW(DmgExtract("x.dmg"), plat::Exception);
  EXPECT_EQ("Mounting DMG failed: no image given", errorOf([] { DmgExtract dmg(""); }));
}

TEST(DmgExtract, SilentToolTimesOutAfterTenSeconds) {
  FakeHdiutil tool("", 0, "  exec sleep 11\n");
  ScopedSystemNames names(tool.names());
  auto start = std::chrono::steady_clock::now();
  std::string type;
  EXPECT_EQ("Mounting DMG failed: timed out", errorOf([] { DmgExtract dmg("x.dmg"); }, &type));
  EXPECT_EQ("TimedOut", type);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 9.9);
  // Waiting for the tool would have ended at 11 s with "cannot determine
  // volume"; this bound only catches a hang.
  EXPECT_LT(seconds, 30.0);
}

TEST(DmgExtract, AppNameCountsOnlyAppDirectories) {
  struct Case {
    std::vector<std::string> dirs, files, links;
    const char* expected;  // the name, or the error
  };
  const Case cases[] = {
      {{"Ploxa Viewer.app", "Other.app"}, {}, {}, "Bad DMG: multiple apps"},
      {{}, {}, {}, "Bad DMG: no app"},
      {{"Resources", ".background"}, {"x.app"}, {}, "Bad DMG: no app"},
      {{"Ploxa Viewer.app"}, {"x.app", "Readme.txt"}, {}, "Ploxa Viewer.app"},
      {{"Ploxa Viewer.app", "Other.apps"}, {}, {"Linked.app"}, "Ploxa Viewer.app"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    FakeHdiutil tool("", 0);
    tool.localVolumes();
    std::string mount = tool.volumes() + "img";
    tool.setOutput("/dev/disk4s1\tApple_HFS\t" + mount + " \n");
    ScopedSystemNames names(tool.names());
    ASSERT_EQ(0, mkdir(mount.c_str(), 0700));
    for (const std::string& d : c.dirs) mkdir((mount + "/" + d).c_str(), 0700);
    for (const std::string& f : c.files) writeFile(mount + "/" + f, "x");
    for (const std::string& l : c.links) symlink(mount.c_str(), (mount + "/" + l).c_str());

    DmgExtract dmg("x.dmg");
    EXPECT_EQ(mount, dmg.mountPoint());
    std::string got;
    std::string error = errorOf([&] { got = dmg.appName(); });
    EXPECT_EQ(c.expected, got.empty() ? error : got);
    if (!got.empty()) {
      // Kept from the first call.
      rmdir((mount + "/" + got).c_str());
      EXPECT_EQ(got, dmg.appName());
    }
  }
}

TEST(DmgExtract, ReadMountPointTakesTheFirstVolumeLine) {
  struct Case {
    std::string output;
    const char* expected;  // null: none
  };
  const Case cases[] = {
      {"/dev/disk4s1\tApple_HFS\t/Volumes/Ploxa Viewer  \n", "/Volumes/Ploxa Viewer"},
      {"/dev/disk4\t\t\r\n/dev/disk4s1\t\t/Volumes/A B\t\r\n/dev/x\t\t/Volumes/C\n", "/Volumes/A B"},
      {"no newline /Volumes/Last", "/Volumes/Last"},
      {"x/Volumes/Vol/Volumes/y \n", "/Volumes/Vol/Volumes/y"},
      {"/Volumes/\n", "/Volumes/"},
      {"/dev/disk4\n/volumes/lower\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    rdr::MemInStream in(c.output.data(), int(c.output.size()));
    plat::String got = readMountPoint(in, "/Volumes/");
    if (c.expected)
      EXPECT_STREQ(c.expected, got.str());
    else
      EXPECT_TRUE(got.isNull()) << got.str();
  }
}

}  // namespace
}  // namespace tqSetup
