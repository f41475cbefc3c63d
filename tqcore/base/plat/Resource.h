// The process-wide cache of resource files: language lists, certificates,
// the service configuration package, translations and images that lie in
// the application's resource directory, each read whole on first use.
#pragma once

#include <cstddef>

namespace plat {

// The bytes of one resource; data stays valid for the life of the process.
struct ResourceData {
  const unsigned char* data;
  size_t size;
};

// Hands the cache the application's resource directory (os::getResourceDir()
// at start-up); a copy is kept. Null or empty: there is none.
void setResourceDir(const char* dir);

// The resource called name: from the cache, else read whole from
// "<resource directory>/<name>" and kept. With no resource directory the
// result is {null, 0} and nothing is kept. A missing file throws
// plat::SystemExceptionFmt "Error opening \"<path>\"", an empty one
// plat::StdlibException "Reading from file failed"; neither is kept, so a
// later call tries again. A name holding '/' is refused like a file that
// cannot be opened (EINVAL). Meant for the main thread only.
ResourceData getResource(const char* name);

}  // namespace plat
