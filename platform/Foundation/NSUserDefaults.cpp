#include <Foundation/NSUserDefaults.h>

const char* const NSArgumentDomain = "NSArgumentDomain";

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
  static NSUserDefaults* defaults = new NSUserDefaults;  // lives until exit
  return defaults;
}

void NSUserDefaults::setVolatileDomain(const NSUserDefaultsDictionary& domain, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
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
  for (auto& d : volatileDomains_) names.push_back(d.first);
  return names;
}

bool NSUserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++synchronizeCount_;
  return true;
}

int NSUserDefaults::synchronizeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return synchronizeCount_;
}
