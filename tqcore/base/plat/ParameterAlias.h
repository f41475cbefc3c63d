// plat::ParameterAlias: an extra name under which a setting reaches one or
// more real parameters ("set Foo=1" sets each target "Foo" stands for).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/String.h"

namespace plat {

class ParameterAlias {
public:
  // Target name to value; a null value is the bare "-name" form.
  typedef std::map<std::string, String, ParamNameLess> ValueMap;

  // One target, target's name; the alias enters configuration's alias table
  // (null: Configuration::global()) under aliasName, replacing an earlier
  // alias of that name. The configuration does not own it.
  ParameterAlias(const char* aliasName, ConfigParameter* target,
                 Configuration* configuration = nullptr);
  // Up to three target names (nulls skipped); not entered into any table.
  ParameterAlias(const char* name1, const char* name2, const char* name3 = nullptr);
  virtual ~ParameterAlias();
  ParameterAlias(const ParameterAlias&) = delete;
  ParameterAlias& operator=(const ParameterAlias&) = delete;

  // Enters (target, copy of value) for every target into out, replacing
  // existing entries; returns true.
  virtual bool expand(const char* name, const char* value, ValueMap& out) const;

  const std::vector<std::string>& getTargets() const { return targets_; }

private:
  std::vector<std::string> targets_;
};

}  // namespace plat
