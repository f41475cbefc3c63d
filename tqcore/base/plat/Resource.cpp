#include "tqcore/base/plat/Resource.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace plat {

namespace {

const int MaxResourceSize = 2147483647;

typedef std::map<std::string, MBuf<unsigned char>> ResourceCache;

// Built on first use; map nodes never move, so handed-out pointers stay valid.
ResourceCache& cache() {
  static ResourceCache resources;
  return resources;
}

String& resourceDir() {
  static String dir;
  return dir;
}

}  // namespace

void setResourceDir(const char* dir) { resourceDir() = String(dir ? dir : ""); }

ResourceData getResource(const char* name) {
  ResourceCache& resources = cache();
  ResourceCache::const_iterator it = resources.find(name);
  if (it == resources.end()) {
    const String& dir = resourceDir();
    if (dir.empty()) return ResourceData{nullptr, 0};
    String path = String::format("%s/%s", dir.str(), name);
    // Names are built from settings such as the language; one holding '/'
    // would read a file outside the resource directory.
    if (strchr(name, '/')) throw SystemExceptionFmt("Error opening \"%s\"", EINVAL, path.str());
    FilePtr file(path.str(), FilePtr::ModeRead);
    MBuf<unsigned char> data = fileReadAll(file, MaxResourceSize);
    it = resources.emplace(name, std::move(data)).first;
  }
  return ResourceData{it->second.data(), size_t(it->second.length())};
}

}  // namespace plat
