#include "tqcore/base/plat/RealPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/Path.h"

namespace plat {

namespace {

const int MaxLinkDepth = 32;
const size_t LinkBufferSize = 4096;

// Pushes the components of path onto todo so that the first comes off last.
void pushComponents(const std::string& path, std::vector<std::string>& todo) {
  size_t end = path.size();
  while (end > 0) {
    size_t slash = path.rfind('/', end - 1);
    size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (end > begin) todo.push_back(path.substr(begin, end - begin));
    if (slash == std::string::npos) break;
    end = slash;
  }
}

// Whether a component other than "" is still to come: only a directory may
// be followed by one (".." and "." included).
bool moreToCome(const std::vector<std::string>& todo) {
  for (const std::string& c : todo)
    if (!c.empty()) return true;
  return false;
}

struct Walked {
  std::string path;  // absolute, without links, ".", ".." or repeated slashes
  bool sawLink;
};

// Walks path component by component as the kernel does: each component is
// looked up under the part resolved so far, a link's target is walked in its
// place (from the root when absolute), and ".." steps back from the part
// resolved so far. ".." after a link so leaves the link's target, not the
// directory holding the link's name.
Walked walk(const char* path) {
  PLAT_ASSERT(path[0] == '/');
  std::vector<std::string> todo;
  pushComponents(path, todo);
  std::string resolved;  // empty for the root
  int links = 0;
  while (!todo.empty()) {
    std::string c = std::move(todo.back());
    todo.pop_back();
    if (c == ".") continue;
    if (c == "..") {
      resolved.erase(resolved.rfind('/') == std::string::npos ? 0 : resolved.rfind('/'));
      continue;
    }
    std::string candidate = resolved + "/" + c;
    struct stat st;
    if (lstat(candidate.c_str(), &st) != 0) throw SystemExceptionFmt("realpath(%s)", errno, path);
    if (S_ISLNK(st.st_mode)) {
      if (++links > MaxLinkDepth) throw SystemExceptionFmt("realpath(%s)", ELOOP, path);
      char target[LinkBufferSize];
      ssize_t n = readlink(candidate.c_str(), target, sizeof(target));
      if (n < 0) throw SystemExceptionFmt("realpath(%s)", errno, path);
      if (size_t(n) >= sizeof(target)) throw SystemExceptionFmt("realpath(%s)", EIO, path);
      if (target[0] == '/') resolved.clear();
      pushComponents(std::string(target, size_t(n)), todo);
      continue;
    }
    if (!S_ISDIR(st.st_mode) && moreToCome(todo))
      throw SystemExceptionFmt("realpath(%s)", ENOTDIR, path);
    resolved = candidate;
  }
  return {resolved.empty() ? "/" : resolved, links > 0};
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
  // Normalising by text first would take "link/.." for the directory
  // holding the link; the walk steps back from where the link leads.
  return String(walk(joined.str()).path.c_str());
}

String resolveSymlinks(const char* path) {
  Walked w = walk(path);
  return w.sawLink ? String(w.path.c_str()) : String(path);
}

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
