#include "tqcore/base/tqutil/FileConfigValues.h"

#include "tqcore/base/rdr/FileConfig.h"

namespace tqutil {

void setFileConfigValues(const plat::String& file, const std::map<std::string, std::string>& values) {
  for (const auto& entry : values)
    plat::FileConfig::setValue(file.str(), entry.first.c_str(), entry.second.c_str(), 0);
}

void setFileConfigValue(const plat::String& file, const char* name, const char* value) {
  plat::FileConfig::setValue(file.str(), name, value, 0);
}

}  // namespace tqutil
