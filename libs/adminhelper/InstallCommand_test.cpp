/*
 * Checks getInstallCommand against real files in a temporary folder, and checks the built-in
 * SystemNames table. Each case swaps its installer into a copy of the table with
 * ScopedSystemNames, then expects either the five words or an empty list.
 */
#include "libs/adminhelper/InstallCommand.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/adminhelper/SystemNames.h"
#include "testsupport/TempDir.h"

namespace tqSetup {
namespace {

TEST(InstallCommand, OnlyAPkgWithAnExecutableInstallerGetsACommand) {
  testsupport::TempDir dir;
  // There is one executable script, one non-executable script and a folder, and only the first may
  // serve as the installer.
  std::string runnable = dir.file("installer"), plain = dir.file("plain"), folder = dir.file("folder");
  testsupport::writeFile(runnable, "#!/bin/sh\n");
  chmod(runnable.c_str(), 0755);
  testsupport::writeFile(plain, "#!/bin/sh\n");
  chmod(plain.c_str(), 0644);
  mkdir(folder.c_str(), 0755);
  struct Case {
    std::string installer;
    const char* file;
    bool command;
  };
  // The suffix must match exactly and in case, so ".PKG" and ".pkg.zip" fail, as do an empty or
  // null file and an installer that does not exist.
  const Case cases[] = {
      {runnable, "/tmp/run/x.pkg", true}, {runnable, "x.pkg", true},
      {runnable, "x.dmg", false},         {runnable, "x.pkg.zip", false},
      {runnable, "x.PKG", false},         {runnable, "", false},
      {runnable, nullptr, false},         {dir.file("missing"), "x.pkg", false},
      {plain, "x.pkg", false},            {folder, "x.pkg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installer + " " + (c.file ? c.file : "(null)"));
    SystemNames names = systemNames();
    // names keeps a pointer into c.installer, which lives for the whole loop and so outlives
    // scoped.
    names.installer = c.installer.c_str();
    ScopedSystemNames scoped(names);
    std::vector<std::string> expected;
    if (c.command) expected = {c.installer, "-pkg", c.file, "-target", "/"};
    EXPECT_EQ(expected, getInstallCommand(c.file));
  }
}

TEST(SystemNames, TheBuiltInTableHoldsTheSystemsTools) {
  const SystemNames& n = systemNames();
  EXPECT_STREQ("/usr/sbin/installer", n.installer);
  EXPECT_STREQ("/usr/bin/hdiutil", n.hdiutil);
  EXPECT_STREQ("/bin/cp", n.cp);
  EXPECT_STREQ("/usr/bin/open", n.open);
  EXPECT_STREQ("/Applications", n.applications);
  EXPECT_STREQ("/Volumes/", n.volumes);
  EXPECT_STREQ("/Library/Ploxa", n.serverDir);
  EXPECT_STREQ("admin", n.adminGroup);
  // A copy with one field changed shows that the override holds only inside its scope and that the
  // built-in table answers again after it.
  SystemNames other = n;
  other.cp = "/x/cp";
  {
    ScopedSystemNames scoped(other);
    EXPECT_STREQ("/x/cp", systemNames().cp);
  }
  EXPECT_STREQ("/bin/cp", systemNames().cp);
}

}  // namespace
}  // namespace tqSetup
