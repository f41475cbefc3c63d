// Stand-in for Foundation's user defaults: only the volatile domains, kept
// in memory as recorded dictionaries of strings and string arrays, so that
// tests can read back what the program handed over. Nothing is persisted.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A value of a volatile domain: a string or an array of strings.
typedef std::variant<std::string, std::vector<std::string>> NSUserDefaultsValue;
typedef std::map<std::string, NSUserDefaultsValue> NSUserDefaultsDictionary;

// The name of the domain that holds the command-line arguments.
extern const char* const NSArgumentDomain;
// The name of the domain of defaults shared by every application (such as
// "AppleInterfaceStyle"); a volatile domain here, set with setVolatileDomain.
extern const char* const NSGlobalDomain;

class NSUserDefaults {
public:
  // The process's shared defaults.
  static NSUserDefaults* standardUserDefaults();

  // Replaces the volatile domain named name by a copy of domain.
  void setVolatileDomain(const NSUserDefaultsDictionary& domain, const std::string& name);
  // Removes the volatile domain named name (nothing when there is none).
  void removeVolatileDomainForName(const std::string& name);
  // A copy of the volatile domain named name; empty when there is none.
  NSUserDefaultsDictionary volatileDomainForName(const std::string& name) const;
  // The names of the volatile domains.
  std::vector<std::string> volatileDomainNames() const;
  // The string value of key, searched in the argument domain and then the
  // global domain; none when neither holds key as a string.
  std::optional<std::string> stringForKey(const std::string& key) const;
  // Nothing to write here; counts the calls and returns true.
  bool synchronize();
  int synchronizeCount() const;

private:
  mutable std::mutex mutex_;
  std::map<std::string, NSUserDefaultsDictionary> volatileDomains_;
  int synchronizeCount_ = 0;
};
