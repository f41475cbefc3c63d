// Test main shared by every test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "testsupport/TempDir.h"

namespace {

// GNUstep keeps the user defaults under the account's home directory (from
// the password database, not HOME). A test program gets a GNUstep
// configuration of its own, the system's with a private defaults
// directory, so that no test reads or writes the user's defaults. Programs
// the tests start inherit it; it goes when the test program ends.
std::unique_ptr<testsupport::TempDir> privateGnustepConfig() {
  if (std::getenv("TQ_TEST_GNUSTEP_DIR"))
    return nullptr;  // started by a test program, whose configuration is kept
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
  setenv("TQ_TEST_GNUSTEP_DIR", dir->path().c_str(), 1);
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<testsupport::TempDir> gnustep = privateGnustepConfig();
  // Death tests run in processes that may have threads; the threadsafe style
  // re-executes the test binary instead of forking a threaded process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
