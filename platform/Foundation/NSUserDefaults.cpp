/*
 * Keeps named volatile domains in a map guarded by one mutex. Every accessor locks that mutex and
 * returns copies, so callers never hold references into the map.
 */
#include <Foundation/NSUserDefaults.h>

const char* const NSArgumentDomain = "NSArgumentDomain";
const char* const NSGlobalDomain = "NSGlobalDomain";

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
  static NSUserDefaults* defaults = new NSUserDefaults;  // lives until exit
  return defaults;
}

void NSUserDefaults::setVolatileDomain(const NSUserDefaultsDictionary& domain, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces the whole domain, so keys missing from the new dictionary are gone. Setting
  // {AppleLocale} after {AppleLocale, AppleLanguages} leaves one key.
  volatileDomains_[name] = domain;
}

void NSUserDefaults::removeVolatileDomainForName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  volatileDomains_.erase(name);
}

NSUserDefaultsDictionary NSUserDefaults::volatileDomainForName(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = volatileDomains_.find(name);
  return it == volatileDomains_.end() ? NSUserDefaultsDictionary() : it->second;
}

std::vector<std::string> NSUserDefaults::volatileDomainNames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  // Taken in map order, so the names come sorted.
  for (auto& d : volatileDomains_) names.push_back(d.first);
  return names;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const char* name : {NSArgumentDomain, NSGlobalDomain}) {
    auto domain = volatileDomains_.find(name);
    if (domain == volatileDomains_.end()) continue;
    auto value = domain->second.find(key);
    if (value == domain->second.end()) continue;
    // The first domain holding the key decides. If the argument domain holds it as an array, the
    // result is none even when the global domain has a string for it.
    if (const std::string* text = std::get_if<std::string>(&value->second)) return *text;
    return std::nullopt;
  }
  return std::nullopt;
}

bool NSUserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Nothing is written; the count is kept only so that tests can read it.
  ++synchronizeCount_;
  return true;
}

int NSUserDefaults::synchronizeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return synchronizeCount_;
}
