/*
 * Joins a name onto a store root, by default os::AppInfo's store root, adding '/' only when the
 * root does not already end in one.
 */
#include "tqcore/base/tqutil/StorePath.h"

#include <cstring>

#include "tqcore/base/os/AppInfo.h"

namespace tqutil {

plat::String pathInStoreRoot(const char* name) {
  return joinStorePath(os::AppInfo::getStoreRoot(), name);
}

plat::String joinStorePath(const char* root, const char* name) {
  // A null root joins like "", giving "/name".
  if (!root) root = "";
  size_t length = strlen(root);
  if (length > 0 && root[length - 1] == '/') return plat::String::format("%s%s", root, name);
  return plat::String::format("%s%c%s", root, '/', name);
}

}  // namespace tqutil
