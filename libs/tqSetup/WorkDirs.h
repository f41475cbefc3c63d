// The wizard's working directories: the installer directory inside the
// product's private temporary directory, and in it one download directory
// per run of the wizard, where the packages put their installer files and
// token files.
#pragma once

#include <string>

#include "tqcore/base/plat/String.h"

namespace tqSetup {

// os::getTempDir() joined with "installer" (one "/" between them).
plat::String installerDir();
// installerDir() joined with 16 lowercase hexadecimal digits drawn once per
// process; every call answers the same path and makes sure the directory
// exists: created with its parents with mode 0700, or accepted only when it
// is a real directory owned by the effective user (its group and other
// bits are then cleared). Anything else throws.
plat::String downloadDir();

// Creates a new file for name in downloadDir() (made unique with "(" n ")"
// before the extension, n up to 99) with O_CREAT|O_EXCL|O_NOFOLLOW and mode
// 0600, writes length bytes and answers its path. A failed write removes
// the file and throws.
std::string writeWorkFile(const char* name, size_t length, const void* bytes);

}  // namespace tqSetup
