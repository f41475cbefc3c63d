// Configuration files of the store directories, read through
// tqutil::ConfigStoreFile::readLevel at the "Preference" (10) and "Policy"
// (30) priorities into a configuration holding the utility component's
// parameters ("ppmm", "_DebugLayout" and the four modifier keys): no crash;
// the level either loads, leaving every parameter inside its range, or
// fails with "Error reading <path>: ..." naming the file.
// fuzz-link: tqutil
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/tqutil/ConfigStoreFile.h"

namespace {

const char* const ModifierNames[] = {"Alt_L", "Alt_R", "Super_L", "Super_R", "ExtendedChars",
                                     nullptr};

// The component's parameters, each with its type, default and range, in a
// configuration of their own: read into the global one, an input could
// set "Log" or "LogDir" and have the target write files anywhere.
struct UtilConfig {
  plat::Configuration cfg{"Fuzz"};
  UtilConfig() {
    cfg.setChangeLogging(false);
    cfg.addIntParam("ppmm", "Physical units per mm", 4, false, 1, 32);
    cfg.addBoolParam("_DebugLayout", "", false, false);
    cfg.addEnumParam("LeftOptKey", "", "ExtendedChars", ModifierNames, false);
    cfg.addEnumParam("RightOptKey", "", "ExtendedChars", ModifierNames, false);
    cfg.addEnumParam("LeftCmdKey", "", "Alt_L", ModifierNames, false);
    cfg.addEnumParam("RightCmdKey", "", "Super_L", ModifierNames, false);
  }
};

std::string tmpDir;
std::string sysDir;
tqutil::ConfigStoreFile* store = nullptr;

void writeWhole(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  FUZZ_CHECK(f);
  FUZZ_CHECK(fwrite(data, 1, size, f) == size);
  FUZZ_CHECK(fclose(f) == 0);
}

void readLevel(int priority, const std::string& file) {
  UtilConfig util;
  try {
    store->readLevel(priority, &util.cfg);
  } catch (plat::Exception& e) {
    std::string want = "Error reading " + file + ": ";
    FUZZ_CHECK(strncmp(e.str(), want.c_str(), want.size()) == 0);
    return;
  }
  int ppmm = util.cfg.findParam("ppmm", false)->getInt();
  FUZZ_CHECK(ppmm >= 1 && ppmm <= 32);
  for (const char* name : {"LeftOptKey", "RightOptKey", "LeftCmdKey", "RightCmdKey"}) {
    int index = util.cfg.findParam(name, false)->getInt();
    FUZZ_CHECK(index >= 0 && index <= 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plat::initLogging();
  // Memory-backed when there is such a directory: a file is rewritten for
  // every input, which on a disk costs milliseconds.
  std::string tmpl = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                     "/config_store_fuzz-XXXXXX";
  FUZZ_CHECK(mkdtemp(&tmpl[0]));
  tmpDir = tmpl;
  atexit([] { plat::tryRmDir(tmpDir.c_str(), true); });
  sysDir = tmpDir + "/etc";
  plat::mkDirRecursive((sysDir + "/config.d").c_str());
  plat::mkDirRecursive((sysDir + "/policy.d").c_str());
  // A path component with no folder beside the program, and no user
  // directory: only the system directory's files are read.
  os::AppInfo::set("fuzzstore", "Tessaly", "config-store-fuzz-none", nullptr, nullptr);
  os::AppInfo::setSysConfigDir(sysDir.c_str());
  os::AppInfo::setUserConfigDir(nullptr);
  store = new tqutil::ConfigStoreFile();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::string preference = sysDir + "/config.d/fuzzstore";
  std::string policy = sysDir + "/policy.d/common";
  writeWhole(preference, data, size);
  writeWhole(policy, data, size);
  readLevel(10, preference);
  readLevel(30, policy);
  return 0;
}
