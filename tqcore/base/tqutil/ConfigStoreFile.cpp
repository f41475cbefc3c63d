/*
 * Implements the file-based store. The constructor computes, once, a list of file paths per
 * priority from the os::AppInfo directories and registers the object as the process-wide store.
 * readLevel loads the listed files of one priority into a Configuration, in list order. The
 * user-value methods write a single file under the store root through plat::FileConfig. AppInfo
 * must be set before construction, because later changes to its directories do not alter the
 * lists.
 */
#include "tqcore/base/tqutil/ConfigStoreFile.h"

#include <cerrno>

#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/rdr/FileConfig.h"
#include "tqcore/base/tqutil/StorePath.h"

namespace tqutil {

namespace {

// Set by each constructor. A destructor clears it only when the dying object is the one recorded,
// so a store destroyed after a newer one leaves the newer one registered.
ConfigStoreFile* current = nullptr;

// The program's "<dir>/<path component>", null when either is unknown.
plat::String programConfigBase() {
  const char* pathComp = os::AppInfo::getPathComp(true);
  // An empty path component, or a failure to find the program directory, yields a null string, and
  // the constructor then adds no program directories.
  if (!pathComp[0]) return plat::String();
  try {
    plat::String dir = os::getProgramDir();
    return plat::String::format("%s/%s", dir.str(), pathComp);
  } catch (plat::Exception&) {
    return plat::String();
  }
}

plat::String userConfigFile() {
  // Checked first so that an unset store root reports this message rather than a path being built
  // from nothing.
  if (!os::AppInfo::getStoreRoot()) throw plat::Exception("Store root not set");
  return pathInStoreRoot(os::AppInfo::getApp());
}

plat::Configuration& orGlobal(plat::Configuration* configuration) {
  return configuration ? *configuration : plat::Configuration::global();
}

}  // namespace

ConfigStoreFile::ConfigStoreFile() {
  plat::String program = programConfigBase();
  if (!program.isNull()) {
    // Within a priority, later files override earlier ones. Program files come first, then system,
    // then user for preferences. For policy, the system directory is added last so it overrides
    // the program's.
    addDir(10, plat::String::format("%s/config.d", program.str()).str(), true);
    addDir(30, plat::String::format("%s/policy.d", program.str()).str(), false);
  }
  const char* sys = os::AppInfo::getSysConfigDir();
  if (sys) addDir(10, plat::String::format("%s/config.d", sys).str(), true);
  if (const char* user = os::AppInfo::getUserConfigDir())
    addDir(10, plat::String::format("%s/config.d", user).str(), false);
  if (sys) addDir(30, plat::String::format("%s/policy.d", sys).str(), false);
  current = this;
}

ConfigStoreFile::~ConfigStoreFile() {
  if (current == this) current = nullptr;
}

ConfigStoreFile* ConfigStoreFile::instance() { return current; }

void ConfigStoreFile::addDir(int priority, const char* dir, bool custom) {
  // operator[] creates the priority's list on first use.
  plat::CStrVector& list = files_[priority];
  list.add(plat::String::format("%s/common", dir).str());
  if (custom) list.add(plat::String::format("%s/common.custom", dir).str());
  list.add(plat::String::format("%s/%s", dir, os::AppInfo::getApp()).str());
}

void ConfigStoreFile::readAll(bool policy, plat::Configuration* configuration) {
  readLevel(5, configuration);
  readLevel(10, configuration);
  if (policy) readLevel(30, configuration);
}

void ConfigStoreFile::readLevel(int priority, plat::Configuration* configuration) {
  plat::Configuration& target = orGlobal(configuration);
  // Listing an unknown priority, such as 5, inserts an empty list, so the loop simply does
  // nothing.
  for (const char* path : files_[priority]) {
    try {
      plat::FileConfig::load(target, path, priority);
    } catch (plat::SystemException& e) {
      // ENOENT covers a missing file or directory. ENOTDIR covers a plain file where a directory
      // belongs. Values loaded from earlier files stay in target when a later file throws.
      if (e.errorNumber() == ENOENT || e.errorNumber() == ENOTDIR) continue;
      throw plat::Exception(0, "Error reading %s: %s", path, e.str());
    } catch (plat::Exception& e) {
      throw plat::Exception(0, "Error reading %s: %s", path, e.str());
    }
  }
}

void ConfigStoreFile::saveUserValues(const plat::Configuration& configuration,
                                     const plat::Configuration& reference) {
  plat::FileConfig::save(configuration, userConfigFile().str(), reference, 0);
}

void ConfigStoreFile::saveParam(const plat::ConfigParameter& parameter) {
  plat::FileConfig::setValue(userConfigFile().str(), parameter.getName(),
                             parameter.getValueStr().str(), 0);
}

void ConfigStoreFile::removeParam(const plat::ConfigParameter& parameter) {
  plat::FileConfig::removeValue(userConfigFile().str(), parameter.getName(), 0);
}

bool ConfigStoreFile::userFileExists() {
  // Short-circuit keeps userConfigFile from throwing when the store root is unset.
  return os::AppInfo::getStoreRoot() && plat::fileExists(userConfigFile().str());
}

}  // namespace tqutil
