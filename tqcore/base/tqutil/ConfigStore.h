// The interface of a configuration store: where the parameter values of the
// "Preference" (10) and "Policy" (30) priorities come from and where the
// user's own values go. tqutil::ConfigStoreFile is the file-based one.
#pragma once

namespace plat {
class ConfigParameter;
class Configuration;
}  // namespace plat

namespace tqutil {

class ConfigStore {
public:
  virtual ~ConfigStore() {}

  // Reads the levels 5 and 10, and with policy also 30, into configuration
  // (null: the global one).
  virtual void readAll(bool policy, plat::Configuration* configuration = nullptr) = 0;
  // Reads the files of one priority into configuration (null: the global
  // one) at that priority.
  virtual void readLevel(int priority, plat::Configuration* configuration = nullptr) = 0;
  // Writes the values of configuration that differ from reference into the
  // user's configuration file.
  virtual void saveUserValues(const plat::Configuration& configuration,
                              const plat::Configuration& reference) = 0;
  // Writes the parameter's current value into the user's configuration file.
  virtual void saveParam(const plat::ConfigParameter& parameter) = 0;
  // Removes the parameter from the user's configuration file.
  virtual void removeParam(const plat::ConfigParameter& parameter) = 0;
  // Whether the user's configuration file exists.
  virtual bool userFileExists() = 0;
};

}  // namespace tqutil
