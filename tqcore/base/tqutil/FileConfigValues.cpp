#include "tqcore/base/tqutil/FileConfigValues.h"

#include "tqcore/base/rdr/FileConfig.h"

namespace tqutil {

void setFileConfigValues(const plat::String& file, const std::map<std::string, std::string>& values,
                         int openFlags) {
  for (const auto& entry : values)
    plat::FileConfig::setValue(file.str(), entry.first.c_str(), entry.second.c_str(), openFlags);
}

void setFileConfigValue(const plat::String& file, const char* name, const char* value, int openFlags) {
  plat::FileConfig::setValue(file.str(), name, value, openFlags);
}

}  // namespace tqutil
