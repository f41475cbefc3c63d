// Where this executable and other programs are, and the data directories
// searched for resource and configuration files.
#pragma once

#include "tqcore/base/plat/String.h"

namespace os {

// This executable's absolute path, found once and cached for the process.
// A failure to find it is a fatal assertion.
const char* getModuleFileName();

// A name holding '/' is taken as it is; otherwise, when searchPath, each
// directory of "PATH" in turn ("%s/%s"). A candidate counts when it is an
// executable regular file. Null when nothing counts. A PATH entry holding
// '~' throws plat::Exception "PATH contains invalid '~' character" when the
// search reaches it.
plat::String findInPath(const char* name, bool searchPath = true);

// The path of a program: null name gives this executable; sibling takes the
// name in this executable's directory; otherwise findInPath. Not found
// throws plat::SystemException (ENOENT) "%s does not exist or is not executable".
plat::String getProgramPath(const char* name = nullptr, bool sibling = false,
                            bool searchPath = true);
// The directory part of getProgramPath.
plat::String getProgramDir(const char* name = nullptr, bool sibling = false,
                           bool searchPath = true);

// The ordered data directories: the system configuration directory (when
// set), then, for the installation base (the application bundle, else this
// executable's directory) and each of its parents in turn,
// "<dir>/<pathComp>" and "<dir>/share/<pathComp>".
plat::CStrVector getDataDirs();

// lstat shows the owner root, the set-user-id bit and owner-execute.
bool isSetuidRoot(const char* path);

}  // namespace os
