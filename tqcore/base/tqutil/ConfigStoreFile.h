// The file-based configuration store: name=value files in "config.d"
// (priority 10, "Preference") and "policy.d" (priority 30, "Policy")
// directories beside the program, in the system configuration directory and
// in the user's configuration directory. Product initialisation builds one
// for the life of the process and reads its levels at start-up; the
// directories come from os::AppInfo, which product initialisation sets.
#pragma once

#include <map>

#include "tqcore/base/plat/String.h"
#include "tqcore/base/tqutil/ConfigStore.h"

namespace tqutil {

class ConfigStoreFile : public ConfigStore {
public:
  // Lists the files of each priority, in reading order:
  //   priority 10: "<program dir>/<path component>/config.d" (common,
  //     common.custom, <app>), "<system config dir>/config.d" (the same
  //     three), "<user config dir>/config.d" (common, <app>);
  //   priority 30: "<program dir>/<path component>/policy.d" and
  //     "<system config dir>/policy.d" (common, <app> each).
  // A directory whose base is unknown or unset is left out. The new object
  // becomes the process-wide store (instance()).
  ConfigStoreFile();
  // Stops being the process-wide store.
  ~ConfigStoreFile() override;
  ConfigStoreFile(const ConfigStoreFile&) = delete;
  ConfigStoreFile& operator=(const ConfigStoreFile&) = delete;

  // The store built last and still alive, or null.
  static ConfigStoreFile* instance();

  // Appends "<dir>/common", with custom also "<dir>/common.custom", then
  // "<dir>/<app>" to the list of priority.
  void addDir(int priority, const char* dir, bool custom);

  // readLevel 5 (nothing lists files there), 10, and with policy 30.
  void readAll(bool policy, plat::Configuration* configuration = nullptr) override;
  // Loads the files of priority in list order (a later one overrides an
  // earlier one). A missing file or directory is skipped; any other failure
  // stops the level and throws plat::Exception "Error reading <path>: <message>".
  void readLevel(int priority, plat::Configuration* configuration = nullptr) override;
  // The user's configuration file is "<store root>/<app>"; an unset store
  // root throws plat::Exception "Store root not set".
  void saveUserValues(const plat::Configuration& configuration,
                      const plat::Configuration& reference) override;
  void saveParam(const plat::ConfigParameter& parameter) override;
  void removeParam(const plat::ConfigParameter& parameter) override;
  // False while the store root is unset.
  bool userFileExists() override;

private:
  std::map<int, plat::CStrVector> files_;
};

}  // namespace tqutil
