// Writers of name=value entries into a configuration file, used by the
// setup application to record server and viewer settings in files of the
// user's store directory (tqutil::pathInStoreRoot).
#pragma once

#include <map>
#include <string>

#include "tqcore/base/plat/String.h"

namespace tqutil {

// Sets each entry of values in file, in the map's (name) order, one
// plat::FileConfig::setValue each, so each entry rewrites the file whole.
// Other entries of the file are kept. openFlags are the file layer's: with
// plat::FilePtr::FlagPrivate the file is the owner's alone (0600), made or
// rewritten, as a file holding a secret must be. Failures throw the file
// layer's plat::Exception; entries set before it stay set.
void setFileConfigValues(const plat::String& file, const std::map<std::string, std::string>& values,
                         int openFlags = 0);

// Sets the one entry name=value in file.
void setFileConfigValue(const plat::String& file, const char* name, const char* value,
                        int openFlags = 0);

}  // namespace tqutil
