#include "testsupport/RunTests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "testsupport/TempDir.h"

namespace {

// A test program's own folder, which goes when the program ends. It holds
// the folders its death tests' children make (see TempDir) and a GNUstep
// configuration: GNUstep keeps the user defaults under the account's home
// directory (from the password database, not HOME), so a test program gets
// a configuration of its own, the system's with a private defaults
// directory, and no test reads or writes the user's defaults. Programs the
// tests start inherit it.
std::unique_ptr<testsupport::TempDir> programDir() {
  if (std::getenv(testsupport::ProgramDirVariable))
    return nullptr;  // started by a test program, whose folder is kept
  auto dir = std::make_unique<testsupport::TempDir>();
  const char* system = std::getenv("GNUSTEP_CONFIG_FILE");
  std::ifstream in(system && *system ? system : "/etc/GNUstep/GNUstep.conf");
  std::ofstream out(dir->file("GNUstep.conf"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("GNUSTEP_USER_DEFAULTS_DIR", 0) != 0 &&
        line.rfind("GNUSTEP_USER_CONFIG_FILE", 0) != 0)
      out << line << "\n";
  }
  out << "GNUSTEP_USER_DEFAULTS_DIR=" << dir->file("Defaults") << "\n"
      << "GNUSTEP_USER_CONFIG_FILE=\n";
  setenv("GNUSTEP_CONFIG_FILE", dir->file("GNUstep.conf").c_str(), 1);
  setenv(testsupport::ProgramDirVariable, dir->path().c_str(), 1);
  return dir;
}

}  // namespace

namespace testsupport {

int runTests(int argc, char** argv) {
  std::unique_ptr<testsupport::TempDir> program = programDir();
  // Death tests run in processes that may have threads; the threadsafe style
  // re-executes the test binary instead of forking a threaded process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace testsupport
