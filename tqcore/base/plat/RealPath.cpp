#include "tqcore/base/plat/RealPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/Path.h"

namespace plat {

namespace {

const int MaxLinkDepth = 32;
const size_t LinkBufferSize = 4096;

// The path with the link at prefix (whose remaining components start at
// rest) replaced by the link's target, normalised.
std::string replaceLink(const char* requested, const std::string& prefix, const char* rest) {
  char target[LinkBufferSize];
  ssize_t n = readlink(prefix.c_str(), target, sizeof(target));
  if (n < 0) throw SystemExceptionFmt("realpath(%s)", errno, requested);
  if (size_t(n) >= sizeof(target)) throw SystemExceptionFmt("realpath(%s)", EIO, requested);
  std::string joined;
  if (target[0] != '/') {
    size_t slash = prefix.rfind('/');
    joined = prefix.substr(0, slash) + "/";
  }
  joined.append(target, size_t(n));
  if (*rest) joined += std::string("/") + rest;
  return pathNormalise(joined.c_str()).str();
}

String resolve(const char* requested, const char* path, int depth) {
  PLAT_ASSERT(path[0] == '/');
  if (depth > MaxLinkDepth) throw SystemExceptionFmt("realpath(%s)", ELOOP, requested);
  std::string prefix;
  const char* p = path;
  while (*(p = pathSkipSlashes(p))) {
    const char* end = strchr(p, '/');
    if (!end) end = p + strlen(p);
    prefix += '/';
    prefix.append(p, size_t(end - p));
    p = end;
    const char* rest = pathSkipSlashes(p);
    struct stat st;
    if (lstat(prefix.c_str(), &st) != 0) throw SystemExceptionFmt("realpath(%s)", errno, requested);
    if (S_ISLNK(st.st_mode)) {
      std::string next = replaceLink(requested, prefix, rest);
      return resolve(requested, next.c_str(), depth + 1);
    }
    if (!S_ISDIR(st.st_mode) && *rest) throw SystemExceptionFmt("realpath(%s)", ENOTDIR, requested);
  }
  return String(path);
}

void checkEntry(const std::string& entry) {
  struct stat st;
  if (lstat(entry.c_str(), &st) != 0) throw SystemExceptionFmt("stat(%s)", errno, entry.c_str());
  if (st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)))
    throw ExceptionFmt("%s: permissions are not restrictive enough", entry.c_str());
}

}  // namespace

String absolutePath(const char* path) {
  String joined = pathIsAbsolute(path) ? String(path) : pathJoin(getCwd().str(), path);
  String normal = pathNormalise(joined.str());
  return resolveSymlinks(normal.str());
}

String resolveSymlinks(const char* path) { return resolve(path, path, 0); }

void checkPathSecure(const char* path) {
  PLAT_ASSERT(path[0] == '/');
  checkEntry("/");
  for (const char* slash = strchr(path + 1, '/'); slash; slash = strchr(slash + 1, '/'))
    checkEntry(std::string(path, size_t(slash - path)));
  checkEntry(path);
}

String resolveSecurePath(const char* path, const char* target) {
  PLAT_ASSERT(path[0] == '/');
  if (target && !pathExists(path))
    throw ExceptionFmt("%s must be created and point to %s", path, target);
  String resolved = absolutePath(path);
  checkPathSecure(resolved.str());
  return resolved;
}

}  // namespace plat
