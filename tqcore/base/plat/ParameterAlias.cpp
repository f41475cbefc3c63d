// Parameter aliases: extra names that expand to one or more parameters.
#include "tqcore/base/plat/ParameterAlias.h"

#include "tqcore/base/plat/Configuration.h"

namespace plat {

ParameterAlias::ParameterAlias(const char* aliasName, ConfigParameter* target,
                               Configuration* configuration) {
  // target is dereferenced, so it must not be null; only its name is kept.
  targets_.push_back(target->getName());
  (configuration ? configuration : &Configuration::global())->addAlias(aliasName, this);
}

ParameterAlias::ParameterAlias(const char* name1, const char* name2, const char* name3) {
  // Passing null for a later name shortens the list; a null first name is skipped the same way.
  for (const char* name : {name1, name2, name3}) {
    if (name) targets_.push_back(name);
  }
}

ParameterAlias::~ParameterAlias() {}

bool ParameterAlias::expand(const char*, const char* value, ValueMap& out) const {
  // operator[] overwrites an entry already in out, so a later alias expansion replaces an earlier
  // value for the same target.
  for (const std::string& target : targets_) out[target] = String(value);
  return true;
}

}  // namespace plat
